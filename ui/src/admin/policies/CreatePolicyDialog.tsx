// The policy dialog: creates or edits a policy or an operator policy, its definition in a guided list
// of known settings or as JSON.
import { useId, useState } from "react";
import { toast } from "sonner";
import { Input, Textarea } from "../../kit/Input";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";
import { invalidateLive } from "../../data/liveCache";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { FormField, FormRow } from "../shared/FormField";
import { FormMessage } from "../shared/FormMessage";
import { NameSelect } from "../shared/NameSelect";
import { compiles } from "../shared/policyKeys";
import { SubmitFooter } from "../shared/SubmitFooter";
import { useSubmitOnce } from "../shared/useSubmitOnce";
import { startingVhost } from "../shared/startingVhost";
import { useVhostNames } from "../shared/useVhostNames";
import type { BrokerPolicy } from "./policiesData";
import { applyToOptions, jsonOfRows, rowsOf, rowsOfJson, type EditorMode, type SettingRow } from "./policyForm";
import { PolicySettingsList } from "./PolicySettingsList";
import { savePolicy } from "./savePolicy";

interface PolicyDialogData {
  operator?: boolean;
  policy?: BrokerPolicy;
}

const editorOptions = [
  { value: "settings" as EditorMode, label: "Settings" },
  { value: "json" as EditorMode, label: "JSON" },
];

export default function CreatePolicyDialog({ context, onClose }: ObjectDialogProps) {
  const cid = context.connectionId;
  const data = (context.data ?? {}) as PolicyDialogData;
  const operator = data.operator === true;
  const stored = data.policy;
  const editing = stored !== undefined;
  const id = useId();
  const formId = `${id}-form`;
  const vhostNames = useVhostNames(cid);
  const [name, setName] = useState(stored?.name ?? "");
  const [chosenVhost, setVhost] = useState(stored?.vhost ?? context.vhost ?? "");
  const [pattern, setPattern] = useState(stored?.pattern ?? "");
  const [applyTo, setApplyTo] = useState(stored?.["apply-to"] ?? "queues");
  const [priority, setPriority] = useState(stored ? String(stored.priority) : "0");
  const [editor, setEditor] = useState<EditorMode>("settings");
  const [rows, setRows] = useState<SettingRow[]>(() => rowsOf(stored?.definition));
  const [json, setJson] = useState("");
  const { message, setMessage, working, submitWith } = useSubmitOnce();
  const vhost = startingVhost(chosenVhost, vhostNames);
  const kindName = operator ? "operator policy" : "policy";

  const switchEditor = (next: EditorMode) => {
    if (next === editor) return;
    if (next === "json") {
      setJson(jsonOfRows(rows));
      setMessage(null);
      setEditor("json");
      return;
    }
    const outcome = rowsOfJson(json);
    if (!outcome.ok) {
      setMessage(outcome.message);
      return;
    }
    setRows(outcome.rows);
    setMessage(null);
    setEditor("settings");
  };

  const submit = submitWith(async () => {
    const outcome = await savePolicy(cid, { name, vhost, pattern, applyTo, priority, editor, rows, json }, operator, editing);
    if (!outcome.ok) return outcome.message;
    invalidateLive(`${cid}:`);
    toast.success(editing ? "Policy updated" : "Policy created", { description: `${outcome.name} on ${outcome.vhost}` });
    onClose();
    return null;
  });

  const footer = (
    <SubmitFooter
      connectionId={cid}
      formId={formId}
      working={working}
      label={editing ? "Save policy" : "Create policy"}
      workingLabel="Saving…"
      onCancel={onClose}
      note="Changes apply to matching objects immediately."
    />
  );

  return (
    <DialogFrame title={`${editing ? "Edit" : "New"} ${kindName}`} onClose={onClose} footer={footer} width={576}>
      <form id={formId} data-slot="policy-form" autoComplete="off" onSubmit={(event) => void submit(event)} className="flex flex-col gap-4">
        <FormRow>
          <FormField label="Name" htmlFor={`${id}-name`}>
            <Input
              id={`${id}-name`}
              autoFocus={!editing}
              readOnly={editing}
              placeholder="billing-dlx"
              spellCheck={false}
              value={name}
              onChange={(event) => setName(event.target.value)}
            />
          </FormField>
          <FormField label="Virtual host">
            <NameSelect label="Virtual host" value={vhost} onChange={setVhost} options={vhostNames} placeholder="Choose…" disabled={editing} className="w-full" />
          </FormField>
        </FormRow>
        <FormField
          label="Pattern"
          htmlFor={`${id}-pattern`}
          help={
            compiles(pattern) ? (
              "A regular expression matched against queue and exchange names."
            ) : (
              <span className="text-warn">This does not look like a regular expression the browser can read; the broker decides.</span>
            )
          }
        >
          <Input id={`${id}-pattern`} placeholder="^billing\." spellCheck={false} className="font-mono" value={pattern} onChange={(event) => setPattern(event.target.value)} />
        </FormField>
        <FormRow>
          <FormField label="Apply to">
            <Select value={applyTo} onValueChange={setApplyTo}>
              <SelectTrigger size="sm" aria-label="Apply to" className="w-full">
                <SelectValue />
              </SelectTrigger>
              <SelectContent position="popper">
                {applyToOptions.map((option) => (
                  <SelectItem key={option.value} value={option.value}>
                    {option.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </FormField>
          <FormField label="Priority" htmlFor={`${id}-priority`} help="The highest priority matching an object is the one that applies.">
            <Input id={`${id}-priority`} inputMode="numeric" value={priority} onChange={(event) => setPriority(event.target.value)} />
          </FormField>
        </FormRow>
        <FormField label="Definition">
          <SegmentedControl aria-label="Definition editor" value={editor} onChange={switchEditor} options={editorOptions} />
          {operator ? <p className="text-xs text-fg-3">Operator policies accept only limits: TTLs, lengths, delivery limit and the like.</p> : null}
          {editor === "settings" ? (
            <PolicySettingsList rows={rows} operator={operator} onChange={setRows} />
          ) : (
            <Textarea aria-label="Definition JSON" rows={8} spellCheck={false} className="font-mono text-xs" value={json} onChange={(event) => setJson(event.target.value)} />
          )}
        </FormField>
        <FormMessage message={message} />
      </form>
    </DialogFrame>
  );
}
