// Shows the pending confirmation, if any.
import { useEffect } from "react";
import { exposeToAutomation } from "./automation";
import { ConfirmDialog } from "./ConfirmDialog";
import { useConfirmStore } from "./confirmStore";

export function ConfirmHost() {
  const pending = useConfirmStore((state) => state.pending);
  const answer = useConfirmStore((state) => state.answer);
  useEffect(exposeToAutomation, []);
  if (!pending) return null;
  const { title, message } = pending.request;
  // A new question starts with an empty typed field.
  return <ConfirmDialog key={JSON.stringify([title, message])} request={pending.request} onAnswer={answer} />;
}
