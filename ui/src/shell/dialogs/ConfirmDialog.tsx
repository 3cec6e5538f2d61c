// The confirmation dialog: a question, optionally a text to type, and two answers.
import { useState } from "react";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { Input } from "../../kit/Input";
import type { ConfirmRequest } from "./confirmRequest";
import { DialogFrame } from "./DialogFrame";
import { typedConfirmationPasses } from "./typedCheck";

interface ConfirmDialogProps {
  request: ConfirmRequest;
  onAnswer: (value: boolean) => void;
}

type FirstFocus = "typed" | "cancel" | "confirm";

// A danger question without typing starts on the safe answer.
function firstFocus(request: ConfirmRequest): FirstFocus {
  if (request.typed !== undefined) return "typed";
  return request.danger ? "cancel" : "confirm";
}

export function ConfirmDialog({ request, onAnswer }: ConfirmDialogProps) {
  const [value, setValue] = useState("");
  const { typed, danger = false } = request;
  const passes = typedConfirmationPasses(value, typed);
  const focus = firstFocus(request);

  const footer = (
    <>
      <div className="flex-1" />
      <Button variant="ghost" autoFocus={focus === "cancel"} onClick={() => onAnswer(false)}>
        {request.cancelLabel ?? "Cancel"}
      </Button>
      <Button
        variant={danger ? "destructive" : "primary"}
        disabled={!passes}
        autoFocus={focus === "confirm"}
        onClick={() => onAnswer(true)}
      >
        {request.confirmLabel}
      </Button>
    </>
  );

  return (
    <DialogFrame title={request.title} danger={danger} onClose={() => onAnswer(false)} footer={footer}>
      <p className="whitespace-pre-line text-fg-2">{request.message}</p>
      {typed !== undefined && (
        <form
          className="mt-3 flex flex-col gap-2 rounded-md bg-danger/8 p-3"
          onSubmit={(event) => {
            event.preventDefault();
            if (passes) onAnswer(true);
          }}
        >
          <label htmlFor="confirm-typed" className="text-sm">
            {request.typedLabel ?? "Type"} <b className={cn(dataFont, "whitespace-pre")}>{typed}</b> to confirm
          </label>
          <Input
            id="confirm-typed"
            autoFocus
            autoComplete="off"
            spellCheck={false}
            className={cn(dataFont, "text-sm")}
            value={value}
            onChange={(event) => setValue(event.target.value)}
          />
        </form>
      )}
    </DialogFrame>
  );
}
