// The message composer: exchange, routing key, payload, headers and properties, published one or
// more times through the management API, with the queues the message will reach predicted as the
// user types. Hosts give it a connection and a virtual host and may preset the rest.
import { useDeferredValue, useMemo, useState, type KeyboardEvent } from "react";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { Input } from "../../kit/Input";
import { Kbd } from "../../kit/KeyHints";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { alternateMayRoute, routeMessage } from "../../data/routing";
import { isReadOnly } from "../../shell/dialogs/safety";
import { useWindowWidth } from "../../shell/frame/useWindowWidth";
import { nativeSelectLook } from "./nativeSelect";
import { PayloadEditor } from "./PayloadEditor";
import {
  buildProperties,
  digitsOnly,
  exchangeChoices,
  formatJson,
  headerRowsFrom,
  headersFromRows,
  isJsonType,
  jsonState,
  payloadError,
  priorityError,
  propertyFieldsFrom,
  repetitions,
  type HeaderRow,
  type MessageProperties,
  type PayloadEncoding,
  type PropertyFields,
} from "./publishForm";
import { PublishHeaders } from "./PublishHeaders";
import { PublishProperties } from "./PublishProperties";
import { PublishRoutingSection } from "./PublishRoutingSection";
import { usePublishRouting } from "./usePublishRouting";
import { usePublishRun } from "./usePublishRun";
import { useProfileFlags } from "./useProfileFlags";

export interface PublishFormProps {
  /** The connection (profile) id. */
  connectionId: string;
  /** The virtual host the exchange lives in. */
  vhost: string;
  /** The initial exchange; empty or absent is the default exchange. */
  exchange?: string;
  routingKey?: string;
  payload?: string;
  /** Initial AMQP properties in the management API's names, for example to republish a message. */
  properties?: MessageProperties;
  /** Called after a publish run that did not fail. */
  onPublished?: () => void;
}

const label = "text-[11px] font-medium text-fg-3";

/** Fills its parent's height. */
export function PublishForm(props: PublishFormProps) {
  const { connectionId, vhost, onPublished } = props;
  const [exchange, setExchange] = useState(props.exchange ?? "");
  const [routingKey, setRoutingKey] = useState(props.routingKey ?? "");
  const [payload, setPayload] = useState(props.payload ?? "");
  const [encoding, setEncoding] = useState<PayloadEncoding>("string");
  const [fields, setFields] = useState<PropertyFields>(() => propertyFieldsFrom(props.properties));
  const [rows, setRows] = useState<HeaderRow[]>(() => headerRowsFrom(props.properties?.headers));
  const [times, setTimes] = useState("1");
  const { readOnly, production } = useProfileFlags(connectionId);
  const wide = useWindowWidth() >= 900;
  const routing = usePublishRouting(connectionId, vhost);
  const { progress, run } = usePublishRun();

  const { headers, error: headerError } = useMemo(() => headersFromRows(rows), [rows]);
  const deferredKey = useDeferredValue(routingKey);
  const deferredHeaders = useDeferredValue(headers);
  const data = routing.data;
  const routes = useMemo(
    () => (data ? routeMessage(exchange, deferredKey, deferredHeaders, data.bindings, data.exchanges) : null),
    [data, exchange, deferredKey, deferredHeaders],
  );
  const alternate = useMemo(
    () => (data && routes?.length === 0 ? alternateMayRoute(exchange, deferredKey, deferredHeaders, data.bindings, data.exchanges) : false),
    [data, routes, exchange, deferredKey, deferredHeaders],
  );
  const types = useMemo(() => new Map((data?.exchanges ?? []).map((entry) => [entry.name, entry.type])), [data]);
  const choices = useMemo(() => exchangeChoices(data?.exchanges ?? [], exchange), [data, exchange]);

  const json = jsonState(encoding, payload);
  const formError = headerError ?? payloadError(encoding, payload) ?? priorityError(fields.priority);
  const blocked = readOnly ? "This connection is read-only, so publishing is disabled." : formError;
  const count = repetitions(times);
  const busy = progress !== null;

  const publish = async () => {
    if (blocked !== null || busy || isReadOnly(connectionId)) return;
    const ok = await run({
      connectionId,
      vhost,
      exchange,
      routingKey,
      payload,
      encoding,
      properties: buildProperties(fields, headers, Date.now()),
      count,
      predicted: routes?.length ?? 0,
    });
    if (ok) onPublished?.();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void publish();
    }
  };

  return (
    <div data-slot="publish-form" className="flex h-full min-h-0 flex-col" onKeyDown={onKeyDown}>
      <div className="flex shrink-0 flex-wrap items-end gap-2 border-b border-line px-3 py-2">
        <label className="flex flex-col gap-1" style={{ width: 240 }}>
          <span className={label}>exchange</span>
          <select
            aria-label="Exchange"
            className={cn(nativeSelectLook, dataFont, "h-8 text-[12px]")}
            value={exchange}
            onChange={(event) => setExchange(event.target.value)}
          >
            <option value="">(default)</option>
            {choices.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <label className="flex min-w-40 flex-1 flex-col gap-1">
          <span className={label}>routing key</span>
          <Input
            aria-label="Routing key"
            spellCheck={false}
            autoComplete="off"
            className={cn(dataFont, "text-[12px]")}
            value={routingKey}
            onChange={(event) => setRoutingKey(event.target.value)}
          />
        </label>
        <SegmentedControl
          aria-label="Delivery mode"
          value={fields.deliveryMode}
          onChange={(deliveryMode) => setFields({ ...fields, deliveryMode })}
          options={[
            { value: "2", label: "Persistent" },
            { value: "1", label: "Transient" },
          ]}
        />
        <label className="flex flex-col gap-1" style={{ width: 84 }}>
          <span className={label}>times</span>
          <Input
            aria-label="Times"
            inputMode="numeric"
            className={cn(dataFont, "text-right text-[12px]")}
            value={times}
            onChange={(event) => setTimes(digitsOnly(event.target.value, 4))}
          />
        </label>
        <span title={blocked ?? undefined}>
          <Button variant="primary" disabled={blocked !== null || busy} onClick={() => void publish()}>
            {progress ?? (count > 1 ? `Publish ${count} times` : "Publish")}
            <Kbd>Ctrl ⏎</Kbd>
          </Button>
        </span>
      </div>
      <PublishBanner readOnly={readOnly} production={production} formError={formError} />
      <div className="flex min-h-0 flex-1">
        <PayloadEditor
          payload={payload}
          encoding={encoding}
          contentType={fields.contentType}
          json={json}
          jsonTyped={isJsonType(fields.contentType)}
          onPayload={setPayload}
          onEncoding={setEncoding}
          onFormat={() => setPayload(formatJson(payload))}
        />
        {wide ? (
          <div data-slot="publish-side" className="flex w-[340px] shrink-0 flex-col overflow-y-auto border-l border-line">
            <PublishRoutingSection
              routes={routes}
              types={types}
              alternate={alternate}
              loading={routing.loading}
              error={routing.error}
              onRefresh={() => void routing.refresh()}
            />
            <PublishHeaders rows={rows} onChange={setRows} />
            <PublishProperties fields={fields} onChange={setFields} />
          </div>
        ) : null}
      </div>
    </div>
  );
}

function PublishBanner({ readOnly, production, formError }: { readOnly: boolean; production: boolean; formError: string | null }) {
  if (readOnly) {
    return (
      <Banner tone="info">
        This connection is <b>read-only</b>, so publishing is disabled.
      </Banner>
    );
  }
  if (!production && formError === null) return null;
  return (
    <Banner tone={production ? "crit" : "warn"}>
      {production ? (
        <>
          Publishing to a <b>production</b> connection. Real consumers will process this message.
        </>
      ) : null}
      {production && formError !== null ? " " : null}
      {formError}
    </Banner>
  );
}
