// Binds an exchange to a queue or to another exchange, with a routing key or, for a headers
// exchange, the headers to match; a topic pattern can be tried against a routing key first.
import { Plus, X } from "lucide-react";
import { useId, useState, type FormEvent, type ReactNode } from "react";
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { useLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { topicMatches } from "../../data/routing";
import { listRows } from "../../data/usePagedList";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { Input } from "../../kit/Input";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { DialogFrame } from "../../shell/dialogs/DialogFrame";
import type { ObjectDialogProps } from "../../shell/dialogs/dialogKinds";
import { useProfileFlags } from "../publish/useProfileFlags";
import { nativeSelectLook } from "../publish/nativeSelect";
import { DialogError } from "./DialogError";
import {
  bindingArguments,
  bindingBlockingReason,
  bindingBody,
  newBindingRow,
  takesRoutingKey,
  withBindingType,
  xMatchValues,
  type BindingArgumentRow,
  type BindingArgumentType,
} from "./objectForms";
import { invalidateConnectionKeys, routingKeys } from "./refreshKeys";
import { fetchVhostNames } from "./useVhostNames";

type DestinationType = "queue" | "exchange";

interface BindingData {
  source?: string;
  destinationType?: DestinationType;
  destination?: string;
}

const suggestionLimit = 500;

function Block({ label, hint, htmlFor, children }: { label: string; hint?: ReactNode; htmlFor?: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={htmlFor} className="text-xs text-fg-2">
        {label}
      </label>
      {children}
      {hint ? <div className="text-[11px] text-fg-3">{hint}</div> : null}
    </div>
  );
}

function useBindingLists(connectionId: string, vhost: string, askVhost: boolean) {
  const vhosts = useLive(askVhost ? `${connectionId}:binding-vhosts` : null, () => fetchVhostNames(connectionId), { interval: 0 });
  const exchanges = useLive(
    vhost ? `${connectionId}:binding-exchanges:${vhost}` : null,
    async () =>
      listRows<{ name: string; type: string }>(
        await brokerApi(connectionId).get(withQuery(apiPaths.exchanges(vhost), { columns: "name,type" })),
      ),
    { interval: 0 },
  );
  const queues = useLive(
    vhost ? `${connectionId}:binding-queues:${vhost}` : null,
    async () => listRows<{ name: string }>(await brokerApi(connectionId).get(withQuery(apiPaths.queues(vhost), { columns: "name" }))),
    { interval: 0 },
  );
  return { vhosts: vhosts.data ?? [], exchanges: (exchanges.data ?? []).filter((entry) => entry.name !== ""), queues: queues.data ?? [] };
}

export default function CreateBindingDialog({ context, onClose }: ObjectDialogProps) {
  const { connectionId } = context;
  const data = (context.data ?? {}) as BindingData;
  const fixedSource = data.source !== undefined && data.source !== "";
  const { readOnly } = useProfileFlags(connectionId);
  const [vhost, setVhost] = useState(context.vhost ?? "");
  const [source, setSource] = useState(data.source ?? "");
  const [destinationType, setDestinationType] = useState<DestinationType>(data.destinationType ?? "queue");
  const [destination, setDestination] = useState(data.destination ?? "");
  const [routingKey, setRoutingKey] = useState("");
  const [testKey, setTestKey] = useState("");
  const [xMatch, setXMatch] = useState("all");
  const [rows, setRows] = useState<BindingArgumentRow[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const listId = useId();
  const lists = useBindingLists(connectionId, vhost, context.vhost === undefined);

  const sourceType = lists.exchanges.find((entry) => entry.name === source)?.type;
  const headers = sourceType === "headers";
  const keyed = takesRoutingKey(sourceType);
  const choices = destinationType === "queue" ? lists.queues.map((entry) => entry.name) : lists.exchanges.map((entry) => entry.name);
  const blocking = bindingBlockingReason({ readOnly, vhost, source, destination });

  const add = async (event?: FormEvent) => {
    event?.preventDefault();
    if (blocking !== null || busy) return;
    setError(null);
    const parsed = bindingArguments(rows, headers, xMatch);
    if (!parsed.ok) return setError(parsed.error);
    setBusy(true);
    try {
      await brokerApi(connectionId).post(
        apiPaths.bindingPair(vhost, source, destinationType, destination),
        bindingBody(sourceType, routingKey, parsed.arguments),
      );
      toast.success(`Bound ${source} to ${destinationType} ${destination}`);
      invalidateConnectionKeys(connectionId, ["exchange", "exchanges", "queue", "queues", ...routingKeys]);
      onClose();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };

  const updateRow = (id: number, change: (row: BindingArgumentRow) => BindingArgumentRow) =>
    setRows((current) => current.map((row) => (row.id === id ? change(row) : row)));

  const footer = (
    <>
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <span title={blocking ?? undefined}>
        <Button variant="primary" type="submit" form="create-binding" disabled={blocking !== null || busy}>
          Add binding
        </Button>
      </span>
    </>
  );

  return (
    <DialogFrame title="Add binding" onClose={onClose} footer={footer}>
      <form id="create-binding" data-slot="create-binding-dialog" className="flex flex-col gap-3" onSubmit={(event) => void add(event)}>
        {readOnly ? (
          <Banner tone="info">
            This connection is <b>read-only</b>, so bindings cannot change.
          </Banner>
        ) : null}
        {context.vhost === undefined ? (
          <Block label="Virtual host">
            <select
              aria-label="Virtual host"
              className={cn(nativeSelectLook, "h-8")}
              value={vhost}
              onChange={(event) => {
                setVhost(event.target.value);
                setSource("");
                setDestination("");
              }}
            >
              <option value="" disabled>
                Choose a vhost
              </option>
              {lists.vhosts.map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
            </select>
          </Block>
        ) : null}
        <Block label="Source exchange" hint={sourceType ? `${sourceType} exchange` : undefined}>
          {fixedSource ? (
            <Input readOnly aria-label="Source exchange" className={dataFont} value={source} />
          ) : (
            <select
              aria-label="Source exchange"
              className={cn(nativeSelectLook, dataFont, "h-8")}
              value={source}
              onChange={(event) => setSource(event.target.value)}
            >
              <option value="" disabled>
                Choose an exchange
              </option>
              {lists.exchanges.map((entry) => (
                <option key={entry.name} value={entry.name}>
                  {entry.name}
                </option>
              ))}
            </select>
          )}
        </Block>
        <Block label="Destination">
          <div className="flex items-center gap-2">
            <SegmentedControl
              aria-label="Destination type"
              value={destinationType}
              onChange={(type) => {
                setDestinationType(type);
                setDestination("");
              }}
              options={[
                { value: "queue", label: "Queue" },
                { value: "exchange", label: "Exchange" },
              ]}
            />
            <Input
              aria-label="Destination"
              autoFocus={fixedSource}
              autoComplete="off"
              spellCheck={false}
              list={listId}
              className={dataFont}
              placeholder={`${destinationType} name`}
              value={destination}
              onChange={(event) => setDestination(event.target.value)}
            />
            <datalist id={listId}>
              {choices.slice(0, suggestionLimit).map((name) => (
                <option key={name} value={name} />
              ))}
            </datalist>
          </div>
        </Block>
        {headers ? (
          <Block label="x-match" hint="all: every header below must match. any: one is enough. The -with-x variants also compare x- headers.">
            <select aria-label="x-match" className={cn(nativeSelectLook, "h-8")} value={xMatch} onChange={(event) => setXMatch(event.target.value)}>
              {xMatchValues.map((value) => (
                <option key={value} value={value}>
                  {value}
                </option>
              ))}
            </select>
          </Block>
        ) : null}
        {keyed ? (
          <Block
            label="Routing key"
            hint={
              sourceType === "topic"
                ? "* is exactly one word, # is zero or more words."
                : sourceType === "direct"
                  ? "Must equal the message's routing key."
                  : undefined
            }
          >
            <Input
              aria-label="Routing key"
              spellCheck={false}
              autoComplete="off"
              className={dataFont}
              placeholder={sourceType === "topic" ? "order.*.created" : undefined}
              value={routingKey}
              onChange={(event) => setRoutingKey(event.target.value)}
            />
          </Block>
        ) : null}
        {sourceType === "topic" ? (
          <Block label="Try a routing key">
            <div className="flex items-center gap-2">
              <Input
                aria-label="Routing key to test"
                spellCheck={false}
                autoComplete="off"
                className={dataFont}
                placeholder="order.eu.created"
                value={testKey}
                onChange={(event) => setTestKey(event.target.value)}
              />
              {testKey !== "" ? (
                topicMatches(routingKey, testKey) ? (
                  <span className="shrink-0 text-sm text-ok">matches</span>
                ) : (
                  <span className="shrink-0 text-sm text-warn">no match</span>
                )
              ) : null}
            </div>
          </Block>
        ) : null}
        <Block label={headers ? "Headers to match" : "Arguments"}>
          <div className="flex flex-col gap-1">
            {rows.map((row) => (
              <div key={row.id} data-slot="binding-argument" className="grid grid-cols-[1fr_1fr_64px_20px] items-center gap-1">
                <Input
                  aria-label="Argument key"
                  placeholder="key"
                  spellCheck={false}
                  className={cn(dataFont, "h-7 text-[12px]")}
                  value={row.key}
                  onChange={(event) => updateRow(row.id, (current) => ({ ...current, key: event.target.value }))}
                />
                {row.type === "boolean" ? (
                  <select
                    aria-label="Argument value"
                    className={nativeSelectLook}
                    value={row.value}
                    onChange={(event) => updateRow(row.id, (current) => ({ ...current, value: event.target.value }))}
                  >
                    <option value="true">true</option>
                    <option value="false">false</option>
                  </select>
                ) : (
                  <Input
                    aria-label="Argument value"
                    placeholder="value"
                    spellCheck={false}
                    className={cn(dataFont, "h-7 text-[12px]")}
                    value={row.value}
                    onChange={(event) => updateRow(row.id, (current) => ({ ...current, value: event.target.value }))}
                  />
                )}
                <select
                  aria-label="Argument type"
                  className={nativeSelectLook}
                  value={row.type}
                  onChange={(event) => updateRow(row.id, (current) => withBindingType(current, event.target.value as BindingArgumentType))}
                >
                  <option value="string">str</option>
                  <option value="number">num</option>
                  <option value="boolean">bool</option>
                </select>
                <Button
                  type="button"
                  variant="ghost"
                  size="icon-xs"
                  aria-label="Remove argument"
                  onClick={() => setRows((current) => current.filter((entry) => entry.id !== row.id))}
                >
                  <X aria-hidden="true" />
                </Button>
              </div>
            ))}
            <div>
              <Button type="button" variant="ghost" size="sm" onClick={() => setRows((current) => [...current, newBindingRow()])}>
                <Plus aria-hidden="true" />
                Add {headers ? "header" : "argument"}
              </Button>
            </div>
          </div>
        </Block>
        <DialogError error={error} />
      </form>
    </DialogFrame>
  );
}
