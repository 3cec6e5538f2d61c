// Declares a classic queue, a quorum queue or a stream, with optional arguments.
import { Plus, X } from "lucide-react";
import { useState, type FormEvent } from "react";
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { Field } from "../../kit/Field";
import { Input } from "../../kit/Input";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";
import { Switch } from "../../kit/Switch";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { isReadOnly } from "../../shell/dialogs/safety";
import { openTab } from "../../shell/tabs/openTab";
import { useProfileFlags } from "../publish/useProfileFlags";
import { DialogError } from "./DialogError";
import { effectiveVhost, existsText, newNameError } from "./objectForms";
import {
  catalogEntry,
  createQueueBody,
  newArgumentRow,
  offeredArguments,
  parseArgumentRows,
  queueTypeHelp,
  queueTypes,
  rowsForType,
  type QueueArgumentRow,
  type QueueType,
} from "./queueArguments";
import { invalidateConnectionKeys, routingKeys } from "./refreshKeys";
import { useVhostNames } from "./useVhostNames";

function initialType(data: unknown): QueueType {
  const type = (data as { type?: unknown } | null | undefined)?.type;
  return queueTypes.includes(type as QueueType) ? (type as QueueType) : "quorum";
}

export default function CreateQueueDialog({ context, onClose }: ObjectDialogProps) {
  const { connectionId } = context;
  const names = useVhostNames(connectionId);
  const { readOnly } = useProfileFlags(connectionId);
  const [name, setName] = useState("");
  const [chosenVhost, setChosenVhost] = useState<string | null>(context.vhost ?? null);
  const [type, setType] = useState<QueueType>(() => initialType(context.data));
  const [durable, setDurable] = useState(true);
  const [autoDelete, setAutoDelete] = useState(false);
  const [rows, setRows] = useState<QueueArgumentRow[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const classic = type === "classic";
  const vhost = effectiveVhost(chosenVhost, names ?? []);
  const vhostChoices = [...new Set([...(names ?? []), ...(chosenVhost ? [chosenVhost] : [])])].sort();
  const noun = type === "stream" ? "stream" : "queue";

  const changeType = (next: QueueType) => {
    setType(next);
    setRows((current) => rowsForType(current, next));
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || isReadOnly(connectionId)) return;
    const trimmed = name.trim();
    const invalid = newNameError(trimmed, vhost, "queue");
    if (invalid !== null) return setError(invalid);
    const parsed = parseArgumentRows(rows);
    if (!parsed.ok) return setError(parsed.error);
    setBusy(true);
    setError(null);
    const api = brokerApi(connectionId);
    const path = apiPaths.queue(vhost, trimmed);
    const exists = await api.get(path).then(
      () => true,
      () => false,
    );
    if (exists) {
      setError(existsText("queue", trimmed, vhost));
      setBusy(false);
      return;
    }
    try {
      await api.put(path, createQueueBody(type, durable, autoDelete, parsed.arguments));
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
      return;
    }
    toast.success(`Created ${noun} ${trimmed}`, { description: vhost });
    invalidateConnectionKeys(connectionId, ["queues", "overview", ...routingKeys]);
    openTab(connectionId, { kind: "queue", vhost, name: trimmed });
    onClose();
  };

  const footer = (
    <>
      <div className="flex-1" />
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button variant="primary" type="submit" form="create-queue" disabled={busy || readOnly}>
        Create {noun}
      </Button>
    </>
  );

  return (
    <DialogFrame title={type === "stream" ? "New stream" : "New queue"} width={576} onClose={onClose} footer={footer}>
      <form id="create-queue" data-slot="create-queue-dialog" className="flex flex-col gap-4" onSubmit={(event) => void submit(event)}>
        {readOnly ? <Banner tone="warn">This connection is read-only.</Banner> : null}
        <div className="grid grid-cols-[1fr_180px] gap-3">
          <Field label="Name" htmlFor="cq-name">
            <Input
              id="cq-name"
              autoFocus
              autoComplete="off"
              spellCheck={false}
              className={dataFont}
              placeholder="billing.invoices"
              value={name}
              onChange={(event) => setName(event.target.value)}
            />
          </Field>
          <Field label="Virtual host" htmlFor="cq-vhost">
            <Select value={vhost || undefined} onValueChange={setChosenVhost}>
              <SelectTrigger id="cq-vhost" className={cn(dataFont, "w-full")}>
                <SelectValue placeholder="Virtual host" />
              </SelectTrigger>
              <SelectContent>
                {vhostChoices.map((entry) => (
                  <SelectItem key={entry} value={entry} className={dataFont}>
                    {entry}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </Field>
        </div>
        <Field label="Type" help={queueTypeHelp[type]}>
          <SegmentedControl
            aria-label="Queue type"
            value={type}
            onChange={changeType}
            options={queueTypes.map((value) => ({ value, label: value }))}
          />
        </Field>
        <div className="flex items-center gap-6">
          <label className="flex items-center gap-2 text-sm">
            <Switch size="sm" checked={classic ? durable : true} disabled={!classic} onCheckedChange={setDurable} />
            Durable
          </label>
          <label className="flex items-center gap-2 text-sm">
            <Switch size="sm" checked={classic ? autoDelete : false} disabled={!classic} onCheckedChange={setAutoDelete} />
            Auto-delete
          </label>
        </div>
        <Field label="Arguments">
          <ArgumentRows rows={rows} type={type} onChange={setRows} />
        </Field>
        <DialogError error={error} />
      </form>
    </DialogFrame>
  );
}

function ArgumentRows({ rows, type, onChange }: { rows: QueueArgumentRow[]; type: QueueType; onChange: (rows: QueueArgumentRow[]) => void }) {
  const offered = offeredArguments(type, rows);
  const update = (id: number, change: Partial<QueueArgumentRow>) =>
    onChange(rows.map((row) => (row.id === id ? { ...row, ...change } : row)));
  return (
    <div className="flex flex-col gap-1.5">
      {rows.map((row) => {
        const entry = catalogEntry(row.key);
        const valueName = `${row.key || "Argument"} value`;
        const choices = entry?.kind === "boolean" ? ["true", "false"] : entry?.choices;
        return (
          <div key={row.id} data-slot="queue-argument" className="grid grid-cols-[1fr_1fr_28px] items-center gap-1.5">
            <Input
              aria-label="Argument name"
              placeholder="x-argument"
              readOnly={entry !== undefined}
              title={entry?.label}
              className={cn(dataFont, "h-7 text-[12px]")}
              value={row.key}
              onChange={(event) => update(row.id, { key: event.target.value })}
            />
            {choices ? (
              <Select value={row.value} onValueChange={(value) => update(row.id, { value })}>
                <SelectTrigger size="sm" aria-label={valueName} className={cn(dataFont, "w-full text-[12px]")}>
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  {choices.map((choice) => (
                    <SelectItem key={choice} value={choice}>
                      {choice}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            ) : (
              <Input
                aria-label={valueName}
                placeholder={entry?.hint ?? "value"}
                inputMode={entry?.kind === "number" ? "numeric" : undefined}
                className={cn(dataFont, "h-7 text-[12px]")}
                value={row.value}
                onChange={(event) => update(row.id, { value: event.target.value })}
              />
            )}
            <Button
              type="button"
              variant="ghost"
              size="icon-sm"
              aria-label={`Remove ${row.key || "argument"}`}
              onClick={() => onChange(rows.filter((current) => current.id !== row.id))}
            >
              <X aria-hidden="true" />
            </Button>
          </div>
        );
      })}
      <div className="flex items-center gap-2">
        <Select value="" onValueChange={(key) => onChange([...rows, newArgumentRow(key)])}>
          <SelectTrigger size="sm" aria-label="Add a common argument" className="w-56">
            <Plus aria-hidden="true" className="size-3.5" />
            <SelectValue placeholder="Add a common argument" />
          </SelectTrigger>
          <SelectContent>
            {offered.map((entry) => (
              <SelectItem key={entry.key} value={entry.key}>
                {entry.label} <span className={cn(dataFont, "text-[11px] text-fg-3")}>{entry.key}</span>
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
        <Button type="button" variant="ghost" size="sm" onClick={() => onChange([...rows, newArgumentRow()])}>
          Custom
        </Button>
      </div>
    </div>
  );
}
