// The new-vhost dialog: name, description, tags and default queue type; the session's user gets
// full access to the new vhost.
import { useId, useState } from "react";
import { toast } from "sonner";
import { Input } from "../../kit/Input";
import { invalidateLive } from "../../data/liveCache";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { openTab } from "../../shell/tabs/openTab";
import { FormField } from "../shared/FormField";
import { SubmitFooter } from "../shared/SubmitFooter";
import { useSubmitOnce } from "../shared/useSubmitOnce";
import { TagEditor } from "../shared/TagEditor";
import { useSessionUser } from "../shared/useSessionUser";
import { createVhost } from "./createVhost";
import { QueueTypeChoice } from "./QueueTypeChoice";

const noSuggestions: readonly string[] = [];

export default function CreateVhostDialog({ context, onClose }: ObjectDialogProps) {
  const cid = context.connectionId;
  const id = useId();
  const formId = `${id}-form`;
  const sessionUser = useSessionUser(cid);
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [tags, setTags] = useState<string[]>([]);
  const [queueType, setQueueType] = useState("classic");
  const { message, working, submitWith } = useSubmitOnce();

  const submit = submitWith(async () => {
    const outcome = await createVhost(cid, { name, description, tags, queueType }, sessionUser);
    if (outcome.kind === "refused") return outcome.message;
    invalidateLive(`${cid}:`);
    if (outcome.grantError !== null && sessionUser !== null) {
      toast.warning(`Created ${outcome.name}, but ${sessionUser} has no access to it`, { description: outcome.grantError });
    } else {
      toast.success("Virtual host created", { description: sessionUser === null ? outcome.name : `${outcome.name} · ${sessionUser} has full access` });
    }
    openTab(cid, { kind: "admin", section: "vhosts", focus: outcome.name });
    onClose();
    return null;
  });

  const footer = <SubmitFooter connectionId={cid} formId={formId} working={working} label="Create virtual host" workingLabel="Creating…" onCancel={onClose} />;

  return (
    <DialogFrame title="New virtual host" onClose={onClose} footer={footer} width={480}>
      <form id={formId} data-slot="create-vhost-form" autoComplete="off" onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
        <FormField label="Name" htmlFor={`${id}-name`}>
          <Input
            id={`${id}-name`}
            autoFocus
            placeholder="billing"
            spellCheck={false}
            aria-invalid={message !== null || undefined}
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </FormField>
        <FormField label="Description" htmlFor={`${id}-description`}>
          <Input id={`${id}-description`} value={description} onChange={(event) => setDescription(event.target.value)} />
        </FormField>
        <FormField label="Tags">
          <TagEditor value={tags} onChange={setTags} suggestions={noSuggestions} />
        </FormField>
        <FormField label="Default queue type" help="Used for queues declared without an x-queue-type. Quorum suits data you cannot lose.">
          <QueueTypeChoice value={queueType} onChange={setQueueType} />
        </FormField>
        {message !== null ? (
          <p role="alert" className="rounded-md bg-danger/10 px-3 py-2 text-sm break-words whitespace-pre-line text-danger">
            {message}
          </p>
        ) : null}
      </form>
    </DialogFrame>
  );
}
