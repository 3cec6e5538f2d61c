// The new-user dialog: name, password (or none), tags and an optional first grant on a vhost.
import { useId, useState } from "react";
import { toast } from "sonner";
import { Checkbox } from "../../kit/Checkbox";
import { Input } from "../../kit/Input";
import { Label } from "../../kit/Label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";
import { invalidateLive } from "../../data/liveCache";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { openTab } from "../../shell/tabs/openTab";
import { FormField, FormRow } from "../shared/FormField";
import { SubmitFooter } from "../shared/SubmitFooter";
import { useSubmitOnce } from "../shared/useSubmitOnce";
import { TagEditor } from "../shared/TagEditor";
import { useVhostNames } from "../shared/useVhostNames";
import { createUser } from "./createUser";

// The select's value for "no vhost"; a vhost name can't hold a NUL.
const noVhost = "\u0000none";

export default function CreateUserDialog({ context, onClose }: ObjectDialogProps) {
  const cid = context.connectionId;
  const id = useId();
  const formId = `${id}-form`;
  const vhostNames = useVhostNames(cid);
  const [name, setName] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [noPassword, setNoPassword] = useState(false);
  const [tags, setTags] = useState<string[]>([]);
  const [vhost, setVhost] = useState(noVhost);
  const [patterns, setPatterns] = useState({ configure: ".*", write: ".*", read: ".*" });
  const { message, working, submitWith } = useSubmitOnce();
  const mismatch = !noPassword && confirmation !== "" && confirmation !== password;

  const submit = submitWith(async () => {
    const access = vhost === noVhost ? null : { vhost, ...patterns };
    const outcome = await createUser(cid, { name, password, confirm: confirmation, noPassword, tags, access });
    if (outcome.kind === "refused") return outcome.message;
    invalidateLive(`${cid}:`);
    if (outcome.grantError !== null && access !== null) {
      toast.warning(`Created ${outcome.name}, but could not grant access to ${access.vhost}`, { description: outcome.grantError });
    } else {
      toast.success("User created", { description: access === null ? outcome.name : `${outcome.name} · access to ${access.vhost}` });
    }
    openTab(cid, { kind: "admin", section: "users", focus: outcome.name });
    onClose();
    return null;
  });

  const footer = <SubmitFooter connectionId={cid} formId={formId} working={working} label="Create user" workingLabel="Creating…" onCancel={onClose} />;

  return (
    <DialogFrame title="New user" onClose={onClose} footer={footer} width={520}>
      <form id={formId} data-slot="create-user-form" autoComplete="off" onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
        <FormField label="Username" htmlFor={`${id}-name`}>
          <Input id={`${id}-name`} autoFocus placeholder="billing-svc" spellCheck={false} value={name} onChange={(event) => setName(event.target.value)} />
        </FormField>
        <FormRow>
          <FormField label="Password" htmlFor={`${id}-password`}>
            <Input
              id={`${id}-password`}
              type="password"
              autoComplete="new-password"
              disabled={noPassword}
              value={password}
              onChange={(event) => setPassword(event.target.value)}
            />
          </FormField>
          <FormField label="Confirm password" htmlFor={`${id}-confirm`}>
            <Input
              id={`${id}-confirm`}
              type="password"
              autoComplete="new-password"
              disabled={noPassword}
              aria-invalid={mismatch || undefined}
              value={confirmation}
              onChange={(event) => setConfirmation(event.target.value)}
            />
          </FormField>
        </FormRow>
        <div className="flex items-start gap-2">
          <Checkbox id={`${id}-no-password`} checked={noPassword} onCheckedChange={(checked) => setNoPassword(checked === true)} className="mt-0.5" />
          <Label htmlFor={`${id}-no-password`} className="leading-snug font-normal whitespace-normal">
            No password (the user can only log in through another mechanism, such as a certificate)
          </Label>
        </div>
        <FormField label="Tags">
          <TagEditor value={tags} onChange={setTags} />
        </FormField>
        <FormField label="Initial access" htmlFor={`${id}-vhost`} help="Grants this user the vhost permissions below. Change them later from the user.">
          <Select value={vhost} onValueChange={setVhost}>
            <SelectTrigger id={`${id}-vhost`} className="w-full">
              <SelectValue />
            </SelectTrigger>
            <SelectContent position="popper">
              <SelectItem value={noVhost}>No vhost access yet</SelectItem>
              {vhostNames.map((vhostName) => (
                <SelectItem key={vhostName} value={vhostName}>
                  {vhostName}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </FormField>
        {vhost !== noVhost ? (
          <div className="grid grid-cols-3 gap-2">
            {(["configure", "write", "read"] as const).map((field) => (
              <FormField key={field} label={field} htmlFor={`${id}-${field}`}>
                <Input
                  id={`${id}-${field}`}
                  className="font-mono text-xs"
                  spellCheck={false}
                  value={patterns[field]}
                  onChange={(event) => setPatterns({ ...patterns, [field]: event.target.value })}
                />
              </FormField>
            ))}
          </div>
        ) : null}
        {message !== null ? (
          <p role="alert" className="rounded-md bg-danger/10 px-3 py-2 text-sm break-words whitespace-pre-line text-danger">
            {message}
          </p>
        ) : null}
      </form>
    </DialogFrame>
  );
}
