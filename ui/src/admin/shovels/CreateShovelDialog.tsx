// The shovel dialog: creates or edits a dynamic shovel. Its URI fields are the one place a stored
// password shows, since saving writes the URIs back.
import { useId, useState } from "react";
import { toast } from "sonner";
import { Input } from "../../kit/Input";
import { Switch } from "../../kit/Switch";
import { invalidateLive } from "../../data/liveCache";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { openTab } from "../../shell/tabs/openTab";
import { ChoiceSelect } from "../shared/ChoiceSelect";
import { FormField, FormRow } from "../shared/FormField";
import { FormMessage } from "../shared/FormMessage";
import { NameSelect } from "../shared/NameSelect";
import { SubmitFooter } from "../shared/SubmitFooter";
import { useSubmitOnce } from "../shared/useSubmitOnce";
import { startingVhost } from "../shared/startingVhost";
import { useVhostNames } from "../shared/useVhostNames";
import { ShovelEndFields } from "./ShovelEndFields";
import { deleteAfterOptions, shovelAckModes, shovelFormOf, type DeleteAfter } from "./shovelForm";
import type { ShovelDefinition } from "./shovelRows";
import { saveShovel } from "./saveShovel";

const ackOptions = shovelAckModes.map((mode) => ({ value: mode, label: mode }));

export default function CreateShovelDialog({ context, onClose }: ObjectDialogProps) {
  const cid = context.connectionId;
  const stored = (context.data as { shovel?: ShovelDefinition } | undefined)?.shovel;
  const editing = stored !== undefined;
  const id = useId();
  const formId = `${id}-form`;
  const vhostNames = useVhostNames(cid);
  const [start] = useState(() => shovelFormOf(stored?.value));
  const [name, setName] = useState(stored?.name ?? "");
  const [chosenVhost, setVhost] = useState(stored?.vhost ?? context.vhost ?? "");
  const [src, setSrc] = useState(start.src);
  const [dest, setDest] = useState(start.dest);
  const [prefetch, setPrefetch] = useState(start.prefetch);
  const [ackMode, setAckMode] = useState(start.ackMode);
  const [deleteAfter, setDeleteAfter] = useState<DeleteAfter>(start.deleteAfter);
  const [messages, setMessages] = useState(start.messages);
  const [forwardHeaders, setForwardHeaders] = useState(start.forwardHeaders);
  const { message, working, submitWith } = useSubmitOnce();
  const vhost = startingVhost(chosenVhost, vhostNames);

  const submit = submitWith(async () => {
    const form = { name, vhost, src, dest, prefetch, ackMode, deleteAfter, messages, forwardHeaders };
    const outcome = await saveShovel(cid, form, stored?.value, editing);
    if (!outcome.ok) return outcome.message;
    invalidateLive(`${cid}:`);
    toast.success(editing ? "Shovel updated" : "Shovel created", { description: `${outcome.name} on ${outcome.vhost}` });
    if (!editing) openTab(cid, { kind: "admin", section: "shovels", focus: outcome.name });
    onClose();
    return null;
  });

  const footer = (
    <SubmitFooter connectionId={cid} formId={formId} working={working} label={editing ? "Save shovel" : "Create shovel"} workingLabel="Saving…" onCancel={onClose} />
  );

  return (
    <DialogFrame title={editing ? "Edit shovel" : "New shovel"} onClose={onClose} footer={footer} width={576}>
      <form id={formId} data-slot="shovel-form" autoComplete="off" onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
        <FormRow>
          <FormField label="Name" htmlFor={`${id}-name`}>
            <Input
              id={`${id}-name`}
              autoFocus={!editing}
              readOnly={editing}
              placeholder="orders-archive"
              spellCheck={false}
              value={name}
              onChange={(event) => setName(event.target.value)}
            />
          </FormField>
          <FormField label="Virtual host">
            <NameSelect label="Virtual host" value={vhost} onChange={setVhost} options={vhostNames} placeholder="Choose…" disabled={editing} className="w-full" />
          </FormField>
        </FormRow>
        <ShovelEndFields id={id} title="Source" end="src" value={src} onChange={setSrc} />
        <ShovelEndFields id={id} title="Destination" end="dest" value={dest} onChange={setDest} />
        <FormRow>
          <FormField label="Prefetch count" htmlFor={`${id}-prefetch`}>
            <Input id={`${id}-prefetch`} inputMode="numeric" value={prefetch} onChange={(event) => setPrefetch(event.target.value)} />
          </FormField>
          <FormField label="Acknowledgement mode">
            <ChoiceSelect label="Acknowledgement mode" value={ackMode} onChange={setAckMode} options={ackOptions} />
          </FormField>
        </FormRow>
        <FormRow>
          <FormField label="Delete after" help="When the shovel removes itself.">
            <ChoiceSelect label="Delete after" value={deleteAfter} onChange={setDeleteAfter} options={deleteAfterOptions} />
          </FormField>
          {deleteAfter === "count" ? (
            <FormField label="Messages" htmlFor={`${id}-messages`}>
              <Input id={`${id}-messages`} inputMode="numeric" value={messages} onChange={(event) => setMessages(event.target.value)} />
            </FormField>
          ) : null}
        </FormRow>
        <label className="flex items-center gap-2 text-sm">
          <Switch checked={forwardHeaders} onCheckedChange={setForwardHeaders} aria-label="Add forward headers" />
          Add forward headers
          <span className="text-xs text-fg-3">x-shovelled records where each message came from</span>
        </label>
        <FormMessage message={message} />
      </form>
    </DialogFrame>
  );
}
