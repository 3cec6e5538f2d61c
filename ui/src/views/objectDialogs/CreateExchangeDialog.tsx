// Declares an exchange, optionally with an alternate exchange for what it cannot route.
import { useState, type FormEvent } from "react";
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { useLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { Field } from "../../kit/Field";
import { Input } from "../../kit/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";
import { Switch } from "../../kit/Switch";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { isReadOnly } from "../../shell/dialogs/safety";
import { openTab } from "../../shell/tabs/openTab";
import { useProfileFlags } from "../publish/useProfileFlags";
import { DialogError } from "./DialogError";
import { createExchangeBody, effectiveVhost, existsText, newNameError, offeredExchangeTypes } from "./objectForms";
import { invalidateConnectionKeys, routingKeys } from "./refreshKeys";
import { useVhostNames } from "./useVhostNames";

type Overview = Parameters<typeof offeredExchangeTypes>[0];

export default function CreateExchangeDialog({ context, onClose }: ObjectDialogProps) {
  const { connectionId } = context;
  const names = useVhostNames(connectionId);
  const overview = useLive(
    `${connectionId}:overview:exchange-types`,
    () => brokerApi(connectionId).get<Overview>(withQuery(apiPaths.overview, { columns: "exchange_types" })),
    { interval: 0 },
  );
  const { readOnly } = useProfileFlags(connectionId);
  const [name, setName] = useState("");
  const [chosenVhost, setChosenVhost] = useState<string | null>(context.vhost ?? null);
  const [type, setType] = useState("topic");
  const [durable, setDurable] = useState(true);
  const [autoDelete, setAutoDelete] = useState(false);
  const [internal, setInternal] = useState(false);
  const [alternate, setAlternate] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const vhost = effectiveVhost(chosenVhost, names ?? []);
  const vhostChoices = [...new Set([...(names ?? []), ...(chosenVhost ? [chosenVhost] : [])])].sort();
  const types = offeredExchangeTypes(overview.data);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || isReadOnly(connectionId)) return;
    const trimmed = name.trim();
    const invalid = newNameError(trimmed, vhost, "exchange");
    if (invalid !== null) return setError(invalid);
    setBusy(true);
    setError(null);
    const api = brokerApi(connectionId);
    const path = apiPaths.exchange(vhost, trimmed);
    const exists = await api.get(path).then(
      () => true,
      () => false,
    );
    if (exists) {
      setError(existsText("exchange", trimmed, vhost));
      setBusy(false);
      return;
    }
    try {
      await api.put(path, createExchangeBody(type, { durable, autoDelete, internal }, alternate));
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
      return;
    }
    toast.success(`Created exchange ${trimmed}`, { description: `${type} · ${vhost}` });
    invalidateConnectionKeys(connectionId, ["exchanges", ...routingKeys]);
    openTab(connectionId, { kind: "exchange", vhost, name: trimmed });
    onClose();
  };

  const footer = (
    <>
      <div className="flex-1" />
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button variant="primary" type="submit" form="create-exchange" disabled={busy || readOnly}>
        Create exchange
      </Button>
    </>
  );

  return (
    <DialogFrame title="New exchange" onClose={onClose} footer={footer}>
      <form id="create-exchange" data-slot="create-exchange-dialog" className="flex flex-col gap-4" onSubmit={(event) => void submit(event)}>
        {readOnly ? <Banner tone="warn">This connection is read-only.</Banner> : null}
        <Field label="Name" htmlFor="cx-name">
          <Input
            id="cx-name"
            autoFocus
            autoComplete="off"
            spellCheck={false}
            className={dataFont}
            placeholder="billing.events"
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </Field>
        <div className="grid grid-cols-2 gap-3">
          <Field label="Virtual host" htmlFor="cx-vhost">
            <Select value={vhost || undefined} onValueChange={setChosenVhost}>
              <SelectTrigger id="cx-vhost" className={cn(dataFont, "w-full")}>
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
          <Field label="Type" htmlFor="cx-type">
            <Select value={type} onValueChange={setType}>
              <SelectTrigger id="cx-type" className="w-full">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {[...new Set([...types, type])].map((entry) => (
                  <SelectItem key={entry} value={entry}>
                    {entry}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </Field>
        </div>
        <div className="flex items-center gap-6 text-sm">
          <label className="flex items-center gap-2">
            <Switch size="sm" checked={durable} onCheckedChange={setDurable} />
            Durable
          </label>
          <label className="flex items-center gap-2">
            <Switch size="sm" checked={autoDelete} onCheckedChange={setAutoDelete} />
            Auto-delete
          </label>
          <label className="flex items-center gap-2">
            <Switch size="sm" checked={internal} onCheckedChange={setInternal} />
            Internal
          </label>
        </div>
        <Field label="Alternate exchange" htmlFor="cx-alt" help="Receives messages this exchange cannot route. Optional.">
          <Input
            id="cx-alt"
            autoComplete="off"
            spellCheck={false}
            className={dataFont}
            placeholder="orders.unrouted"
            value={alternate}
            onChange={(event) => setAlternate(event.target.value)}
          />
        </Field>
        <DialogError error={error} />
      </form>
    </DialogFrame>
  );
}
