// The upstream dialog: adds or edits a federation upstream. Its URI field is the one place a stored
// password shows, since saving writes the URIs back.
import { useId, useState } from "react";
import { toast } from "sonner";
import { Input, Textarea } from "../../kit/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";
import { Switch } from "../../kit/Switch";
import { invalidateLive } from "../../data/liveCache";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { openTab } from "../../shell/tabs/openTab";
import { FormField, FormRow } from "../shared/FormField";
import { FormMessage } from "../shared/FormMessage";
import { NameSelect } from "../shared/NameSelect";
import { SubmitFooter } from "../shared/SubmitFooter";
import { useSubmitOnce } from "../shared/useSubmitOnce";
import { startingVhost } from "../shared/startingVhost";
import { useVhostNames } from "../shared/useVhostNames";
import type { FederationParameter } from "./federationRows";
import { saveUpstream } from "./saveUpstream";
import { ackModes, exampleUri, numericSettings, upstreamFormOf } from "./upstreamForm";

export default function CreateUpstreamDialog({ context, onClose }: ObjectDialogProps) {
  const cid = context.connectionId;
  const stored = (context.data as { upstream?: FederationParameter } | undefined)?.upstream;
  const editing = stored !== undefined;
  const id = useId();
  const formId = `${id}-form`;
  const vhostNames = useVhostNames(cid);
  const [start] = useState(() => upstreamFormOf(stored?.value));
  const [name, setName] = useState(stored?.name ?? "");
  const [chosenVhost, setVhost] = useState(stored?.vhost ?? context.vhost ?? "");
  const [uris, setUris] = useState(start.uris);
  const [ackMode, setAckMode] = useState(start.ackMode);
  const [trustUserId, setTrustUserId] = useState(start.trustUserId);
  const [numbers, setNumbers] = useState(start.numbers);
  const [exchange, setExchange] = useState(start.exchange);
  const [queue, setQueue] = useState(start.queue);
  const { message, working, submitWith } = useSubmitOnce();
  const vhost = startingVhost(chosenVhost, vhostNames);

  const submit = submitWith(async () => {
    const form = { name, vhost, uris, ackMode, trustUserId, numbers, exchange, queue };
    const outcome = await saveUpstream(cid, form, stored?.value, editing);
    if (!outcome.ok) return outcome.message;
    invalidateLive(`${cid}:`);
    toast.success(editing ? "Upstream updated" : "Upstream added", { description: `${outcome.name} on ${outcome.vhost}` });
    if (!editing) openTab(cid, { kind: "admin", section: "federation", focus: outcome.name });
    onClose();
    return null;
  });

  const footer = (
    <SubmitFooter connectionId={cid} formId={formId} working={working} label={editing ? "Save upstream" : "Add upstream"} workingLabel="Saving…" onCancel={onClose} />
  );

  return (
    <DialogFrame title={editing ? "Edit upstream" : "New upstream"} onClose={onClose} footer={footer} width={512}>
      <form id={formId} data-slot="upstream-form" autoComplete="off" onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
        <FormRow>
          <FormField label="Name" htmlFor={`${id}-name`}>
            <Input
              id={`${id}-name`}
              autoFocus={!editing}
              readOnly={editing}
              placeholder="dc-west"
              spellCheck={false}
              value={name}
              onChange={(event) => setName(event.target.value)}
            />
          </FormField>
          <FormField label="Virtual host" help="Where the upstream is defined: the local vhost.">
            <NameSelect label="Virtual host" value={vhost} onChange={setVhost} options={vhostNames} placeholder="Choose…" disabled={editing} className="w-full" />
          </FormField>
        </FormRow>
        <FormField label="URI" htmlFor={`${id}-uri`} help="One per line; the first that connects is used. Credentials are stored with the upstream.">
          <Textarea
            id={`${id}-uri`}
            rows={2}
            spellCheck={false}
            autoComplete="off"
            placeholder={exampleUri}
            className="font-mono text-xs"
            value={uris}
            onChange={(event) => setUris(event.target.value)}
          />
        </FormField>
        <FormRow>
          <FormField label="Acknowledgement mode">
            <Select value={ackMode} onValueChange={setAckMode}>
              <SelectTrigger size="sm" aria-label="Acknowledgement mode" className="w-full">
                <SelectValue />
              </SelectTrigger>
              <SelectContent position="popper">
                {ackModes.map((mode) => (
                  <SelectItem key={mode.value} value={mode.value}>
                    {mode.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </FormField>
          <FormField label="Trust user-id" help="Keep the user-id of federated messages.">
            <label className="flex h-7 items-center gap-2 text-sm">
              <Switch checked={trustUserId} onCheckedChange={setTrustUserId} aria-label="Trust user-id" />
              {trustUserId ? "Yes" : "No"}
            </label>
          </FormField>
        </FormRow>
        <div className="grid grid-cols-2 gap-3">
          {numericSettings.map((setting) => (
            <FormField key={setting.key} label={setting.label} htmlFor={`${id}-${setting.key}`} help={setting.help}>
              <Input
                id={`${id}-${setting.key}`}
                inputMode="numeric"
                value={numbers[setting.key] ?? ""}
                onChange={(event) => setNumbers({ ...numbers, [setting.key]: event.target.value })}
              />
            </FormField>
          ))}
        </div>
        <FormRow>
          <FormField label="Exchange" htmlFor={`${id}-exchange`} help="Upstream exchange, when not the federated one's name.">
            <Input id={`${id}-exchange`} spellCheck={false} value={exchange} onChange={(event) => setExchange(event.target.value)} />
          </FormField>
          <FormField label="Queue" htmlFor={`${id}-queue`} help="Upstream queue, for queue federation.">
            <Input id={`${id}-queue`} spellCheck={false} value={queue} onChange={(event) => setQueue(event.target.value)} />
          </FormField>
        </FormRow>
        <FormMessage message={message} />
      </form>
    </DialogFrame>
  );
}
