// The footer of the administration dialogs: a note or a spacer, Cancel, and the submit button of the
// dialog's form, which shows the working label while a save runs and is off on read-only connections.
import type { ReactNode } from "react";
import { Button } from "../../kit/Button";
import { readOnlyProps } from "./readOnlyProps";

interface SubmitFooterProps {
  connectionId: string;
  formId: string;
  working: boolean;
  label: string;
  workingLabel: string;
  onCancel: () => void;
  note?: ReactNode;
}

export function SubmitFooter({ connectionId, formId, working, label, workingLabel, onCancel, note }: SubmitFooterProps) {
  return (
    <>
      {note === undefined ? <div className="flex-1" /> : <span className="flex-1 text-xs text-fg-3">{note}</span>}
      <Button type="button" variant="secondary" onClick={onCancel}>
        Cancel
      </Button>
      <Button type="submit" form={formId} variant="primary" disabled={working} {...readOnlyProps(connectionId)}>
        {working ? workingLabel : label}
      </Button>
    </>
  );
}
