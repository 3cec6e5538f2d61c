// Removes a queue's ready messages; a stream can't be purged. On a guarded connection the queue's
// name has to be typed first.
import { useState, type FormEvent } from "react";
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { invalidateQueueKeys } from "../../data/invalidateQueueKeys";
import { Button } from "../../kit/Button";
import { dataFont } from "../../kit/cn";
import { formatInt } from "../../kit/format";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { isReadOnly } from "../../shell/dialogs/safety";
import { useTypedGuard } from "../../shell/dialogs/useTypedGuard";
import { useProfileFlags } from "../publish/useProfileFlags";
import { useQueueDialogFigures } from "./useQueueFigures";

function purgeLabel(busy: boolean, ready: number | undefined): string {
  if (busy) return "Purging…";
  if (ready === undefined) return "Purge";
  return `Purge ${formatInt(ready)} ${ready === 1 ? "message" : "messages"}`;
}

export default function PurgeQueueDialog({ context, onClose }: ObjectDialogProps) {
  const { connectionId, vhost = "/", name = "" } = context;
  const { readOnly } = useProfileFlags(connectionId);
  const guard = useTypedGuard(connectionId, name);
  const figures = useQueueDialogFigures(connectionId, vhost, name);
  const [busy, setBusy] = useState(false);
  const ready = figures.data?.messages_ready;
  const stream = figures.data?.type === "stream";

  const purge = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!guard.ok || busy || stream || isReadOnly(connectionId)) return;
    setBusy(true);
    try {
      await brokerApi(connectionId).del(apiPaths.queueContents(vhost, name));
    } catch (failure) {
      toast.error("Purge failed", { description: errorText(failure) });
      setBusy(false);
      return;
    }
    toast.success("Queue purged", { description: `${ready === undefined ? "All" : formatInt(ready)} messages removed from ${name}` });
    invalidateQueueKeys(connectionId);
    onClose();
  };

  const footer = (
    <>
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button variant="destructive" type="submit" form="purge-queue" disabled={!guard.ok || busy || readOnly || stream}>
        {purgeLabel(busy, ready)}
      </Button>
    </>
  );

  return (
    <DialogFrame title={`Purge ${name}?`} danger width={460} onClose={onClose} footer={footer}>
      <form id="purge-queue" data-slot="purge-queue-dialog" className="flex flex-col gap-3" onSubmit={(event) => void purge(event)}>
        <p className="text-fg-2">
          Removes {ready === undefined ? "every" : <b>{formatInt(ready)}</b>} ready messages from{" "}
          <span className={dataFont}>
            {vhost}/{name}
          </span>{" "}
          on {guard.profileName}. Unacked messages are not touched. This cannot be undone.
        </p>
        {readOnly ? <p className="text-sm text-danger">This connection is read-only.</p> : null}
        {stream ? <p className="text-sm text-danger">Streams can't be purged; set a retention policy instead.</p> : null}
        {figures.error !== null ? <p className="text-sm text-danger">{figures.error}</p> : null}
        {guard.field}
      </form>
    </DialogFrame>
  );
}
