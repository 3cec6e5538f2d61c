// Shows the open object dialog, if any, loading its code on first use.
import { Suspense, useEffect, useState } from "react";
import { lazyOnce } from "../lazyOnce";
import { exposeToAutomation } from "./automation";
import { openDialog, useDialogStore, type OpenDialog } from "./dialogStore";
import { objectDialogLoader } from "./objectDialogs";

// Counts openings, so that each one (also of the same kind) mounts a fresh dialog.
function useOpening(open: OpenDialog | null): number {
  const [seen, setSeen] = useState({ open, count: 0 });
  if (seen.open !== open) {
    const next = { open, count: seen.count + 1 };
    setSeen(next);
    return next.count;
  }
  return seen.count;
}

export function ObjectDialogHost() {
  const open = useDialogStore((state) => state.open);
  const close = useDialogStore((state) => state.close);
  const opening = useOpening(open);
  useEffect(() => exposeToAutomation({ openDialog }), []);
  if (!open) return null;
  // Looked up when the dialog opens, so one registered after this module loaded is still found; its
  // code is fetched only the first time.
  const loader = objectDialogLoader(open.kind);
  if (!loader) return null;
  const Dialog = lazyOnce(loader);
  return (
    <Suspense fallback={null}>
      <Dialog key={opening} context={open.context} onClose={close} />
    </Suspense>
  );
}
