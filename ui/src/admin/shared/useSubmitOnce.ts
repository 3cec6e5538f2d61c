// A dialog form's submission: one at a time, and the broker's refusal kept as the form's message.
import { useState, type FormEvent } from "react";

export function useSubmitOnce() {
  const [message, setMessage] = useState<string | null>(null);
  const [working, setWorking] = useState(false);

  // `step` answers the refusal to show, or null when it went through.
  const submitWith = (step: () => Promise<string | null>) => async (event: FormEvent) => {
    event.preventDefault();
    if (working) return;
    setWorking(true);
    setMessage(null);
    const refused = await step();
    setWorking(false);
    if (refused !== null) setMessage(refused);
  };

  return { message, setMessage, working, submitWith };
}
