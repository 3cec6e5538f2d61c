// Deletes a queue or stream, optionally only when it is empty or unused; on a guarded connection
// the queue's name has to be typed first.
import { useState, type FormEvent } from "react";
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { invalidateQueueKeys } from "../../data/invalidateQueueKeys";
import { withQuery } from "../../data/query";
import { Button } from "../../kit/Button";
import { Checkbox } from "../../kit/Checkbox";
import { dataFont } from "../../kit/cn";
import { formatInt } from "../../kit/format";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { isReadOnly } from "../../shell/dialogs/safety";
import { useTypedGuard } from "../../shell/dialogs/useTypedGuard";
import { tabId, type ConnectionRef } from "../../shell/tabs/tab";
import { findTab, useTabsStore } from "../../shell/tabs/tabsStore";
import { useProfileFlags } from "../publish/useProfileFlags";
import { invalidateConnectionKeys, routingKeys } from "./refreshKeys";
import { useDeleteFigures } from "./useQueueFigures";

/** The queue tab to close: the one the dialog was opened from, else the queue's own if open. */
function queueTabId(connectionId: string, vhost: string, name: string, data: unknown): string {
  const given = (data as { tabId?: unknown } | null | undefined)?.tabId;
  if (typeof given === "string") return given;
  return tabId({ kind: "queue", connection: { id: connectionId } as ConnectionRef, vhost, name });
}

export default function DeleteQueueDialog({ context, onClose }: ObjectDialogProps) {
  const { connectionId, vhost = "/", name = "" } = context;
  const { readOnly } = useProfileFlags(connectionId);
  const guard = useTypedGuard(connectionId, name);
  const figures = useDeleteFigures(connectionId, vhost, name);
  const [ifEmpty, setIfEmpty] = useState(false);
  const [ifUnused, setIfUnused] = useState(false);
  const [busy, setBusy] = useState(false);
  const q = figures.data?.q;

  const remove = async (event?: FormEvent) => {
    event?.preventDefault();
    if (!guard.ok || busy || isReadOnly(connectionId)) return;
    setBusy(true);
    try {
      const query = { "if-empty": ifEmpty || null, "if-unused": ifUnused || null };
      await brokerApi(connectionId).del(withQuery(apiPaths.queue(vhost, name), query));
    } catch (failure) {
      toast.error("Delete failed", { description: errorText(failure) });
      setBusy(false);
      return;
    }
    toast.success("Queue deleted", { description: name });
    const id = queueTabId(connectionId, vhost, name, context.data);
    if (findTab(id)) useTabsStore.getState().closeTab(id);
    invalidateQueueKeys(connectionId);
    invalidateConnectionKeys(connectionId, routingKeys);
    onClose();
  };

  const footer = (
    <>
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button variant="destructive" type="submit" form="delete-queue" disabled={!guard.ok || busy || readOnly}>
        {busy ? "Deleting…" : "Delete queue"}
      </Button>
    </>
  );

  return (
    <DialogFrame title={`Delete ${name}?`} danger width={460} onClose={onClose} footer={footer}>
      <form id="delete-queue" data-slot="delete-queue-dialog" className="flex flex-col gap-3" onSubmit={(event) => void remove(event)}>
        <p className="text-fg-2">
          The queue{" "}
          <span className={dataFont}>
            {vhost}/{name}
          </span>{" "}
          on {guard.profileName}, its <b>{q?.messages === undefined ? "…" : formatInt(q.messages)}</b> messages and{" "}
          {figures.data === undefined ? "…" : formatInt(figures.data.bindings)} bindings are removed.
          {q?.consumers ? (
            <>
              {" "}
              <b>{q.consumers} consumers</b> get basic.cancel.
            </>
          ) : null}
        </p>
        <div className="flex flex-col gap-2 text-sm">
          <label className="flex items-center gap-2">
            <Checkbox checked={ifEmpty} onCheckedChange={(checked) => setIfEmpty(checked === true)} />
            Only if empty
          </label>
          <label className="flex items-center gap-2">
            <Checkbox checked={ifUnused} onCheckedChange={(checked) => setIfUnused(checked === true)} />
            Only if it has no consumers
          </label>
        </div>
        {readOnly ? <p className="text-sm text-danger">This connection is read-only.</p> : null}
        {figures.error !== null ? <p className="text-sm text-danger">{figures.error}</p> : null}
        {guard.field}
      </form>
    </DialogFrame>
  );
}
