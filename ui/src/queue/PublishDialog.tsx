// The publish dialog: the publish form in a dialog, after a virtual host is chosen when the caller
// gave none. Choosing another one starts the form afresh from the caller's values.
import { useMemo, useState } from "react";
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { useLive } from "../data/liveCache";
import { cn } from "../kit/cn";
import { fieldLook } from "../kit/fieldLook";
import { DialogFrame } from "../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../shell/dialogs/dialogKinds";
import { PublishForm } from "../views/publish";
import { publishDialogData } from "./dialogData";

interface VhostName {
  name: string;
}

function VhostChoice({ connectionId, value, onChange }: { connectionId: string; value: string; onChange: (vhost: string) => void }) {
  const vhosts = useLive<VhostName[]>(
    `${connectionId}:publish-vhosts`,
    () => brokerApi(connectionId).get<VhostName[]>(`${apiPaths.vhosts}?columns=name`),
    { interval: 0 },
  );
  const names = Array.isArray(vhosts.data) ? vhosts.data.map((entry) => entry.name).filter((name) => typeof name === "string") : [];
  return (
    <label className="flex shrink-0 items-center gap-3 border-b border-line px-[18px] py-2.5 text-sm font-medium">
      Virtual host
      <select
        aria-label="Virtual host"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className={cn("h-7 w-64 min-w-0 px-1.5 text-sm font-normal", fieldLook)}
      >
        <option value="" disabled>
          Choose a vhost
        </option>
        {names.map((name) => (
          <option key={name} value={name}>
            {name}
          </option>
        ))}
      </select>
      {vhosts.error !== null && !vhosts.data ? <span className="font-normal text-danger">{vhosts.error}</span> : null}
    </label>
  );
}

export default function PublishDialog({ context, onClose }: ObjectDialogProps) {
  const { connectionId } = context;
  const given = context.vhost !== undefined;
  const [vhost, setVhost] = useState(context.vhost ?? "");
  const initial = useMemo(() => publishDialogData(context.data), [context.data]);
  return (
    <DialogFrame title="Publish message" width={1024} bodyClassName="flex flex-col p-0" onClose={onClose}>
      {given ? null : <VhostChoice connectionId={connectionId} value={vhost} onChange={setVhost} />}
      <div data-slot="publish-dialog" className="flex min-h-0 flex-col" style={{ height: "min(620px, 72vh)" }}>
        {vhost !== "" ? (
          <PublishForm
            key={vhost}
            connectionId={connectionId}
            vhost={vhost}
            exchange={initial.exchange}
            routingKey={initial.routingKey}
            payload={initial.payload}
            properties={initial.properties}
          />
        ) : (
          <p className="p-[18px] text-sm text-fg-2">Choose a virtual host to publish into.</p>
        )}
      </div>
    </DialogFrame>
  );
}
