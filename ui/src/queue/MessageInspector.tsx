// One fetched message in full: where it died, its properties, headers and payload, and what can be
// done with it.
import { Copy, Send } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../kit/Button";
import { cn, dataFont } from "../kit/cn";
import { formatBytes, formatDateTime, formatInt } from "../kit/format";
import { Inspector } from "../kit/inspector";
import { KeyHints } from "../kit/KeyHints";
import { SectionBar } from "../kit/SectionBar";
import { MissingValue } from "../kit/ToneLabel";
import { TypedTree } from "../kit/tree";
import { hexDump } from "./hexDump";
import { JsonTree } from "./JsonTree";
import { deathOrigin, secondsToMs, type MessageRow } from "./messageRow";
import { isObject, ownValue } from "./ownKeys";

export interface MessageActions {
  copy: (row: MessageRow) => void;
  republish: (row: MessageRow) => void;
  replay: (rows: MessageRow[]) => void;
  move: (rows: MessageRow[]) => void;
  remove: (rows: MessageRow[]) => void;
}

export interface MessageInspectorProps {
  row: MessageRow;
  actions: MessageActions;
  canWrite: boolean;
  /** Why writing is not possible; the title of the disabled buttons. */
  writeReason: string | null;
  onClose: () => void;
}

const exchangeText = (name: unknown) => (name === "" ? "(AMQP default)" : name);

/** The properties as the inspector lists them: the route first, then every property but the headers. */
export function inspectedProperties(row: MessageRow): Record<string, unknown> {
  const shown: Record<string, unknown> = {
    exchange: exchangeText(row.msg.exchange),
    routing_key: row.msg.routing_key,
    redelivered: row.msg.redelivered,
  };
  if (row.msg.offset != null) shown.offset = row.msg.offset;
  for (const [key, value] of Object.entries(row.props)) {
    if (key === "headers") continue;
    shown[key] = key === "timestamp" ? formatDateTime(secondsToMs(value)) : value;
  }
  return shown;
}

/** The text the payload section's bar names the payload by. */
export function payloadKind(row: MessageRow): string {
  const contentType = row.props.content_type;
  if (typeof contentType === "string" && contentType !== "") return contentType;
  if (row.binary !== null) return "binary";
  return "json" in row ? "json" : "text";
}

function textOf(value: unknown): ReactNode {
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  return <MissingValue />;
}

function Fact({ term, children }: { term: string; children: ReactNode }) {
  return (
    <>
      <dt className="text-fg-3">{term}</dt>
      <dd className={cn(dataFont, "min-w-0 break-words")}>{children}</dd>
    </>
  );
}

function DeathEntry({ entry, index, count, error }: { entry: unknown; index: number; count: number; error: string | null }) {
  const fields = isObject(entry) ? entry : {};
  const routingKeys = ownValue(fields, "routing-keys");
  const keys = Array.isArray(routingKeys) ? routingKeys.filter((key): key is string => typeof key === "string") : [];
  const times = ownValue(fields, "count");
  return (
    <dl className="grid grid-cols-[96px_1fr] gap-x-2 gap-y-0.5 px-3 py-1.5 text-sm">
      {count > 1 ? (
        <Fact term="death">
          {index + 1} of {count}
        </Fact>
      ) : null}
      <Fact term="queue">{textOf(ownValue(fields, "queue"))}</Fact>
      <Fact term="exchange">{textOf(exchangeText(ownValue(fields, "exchange")))}</Fact>
      <Fact term="routing keys">{keys.length > 0 ? keys.join(", ") : <MissingValue />}</Fact>
      <Fact term="reason">
        {textOf(ownValue(fields, "reason"))} · {typeof times === "number" ? formatInt(times) : "–"}×
      </Fact>
      <Fact term="died at">{formatDateTime(secondsToMs(ownValue(fields, "time")))}</Fact>
      {error !== null ? <Fact term="x-error">{error}</Fact> : null}
    </dl>
  );
}

/** The error a failed consumer left on the message, JSON-quoted; null when there is none. */
function errorHeader(row: MessageRow): string | null {
  const value = ownValue(row.headers, "x-error") ?? ownValue(row.headers, "x-exception-message");
  return value === undefined ? null : JSON.stringify(value) ?? String(value);
}

function DeadLetterBlock({ row, canWrite, writeReason, onReplay }: { row: MessageRow; canWrite: boolean; writeReason: string | null; onReplay: () => void }) {
  const origin = deathOrigin(row);
  const first = isObject(row.deaths[0]) ? row.deaths[0] : {};
  const firstCount = ownValue(first, "count");
  const originQueue = origin?.queue ?? ownValue(first, "queue");
  const replayTarget = origin ? (origin.exchange ? origin.exchange : origin.queue) : undefined;
  const error = errorHeader(row);
  return (
    <section aria-label="Dead-letter history" className="border-b border-line bg-[color-mix(in_srgb,var(--warn)_6%,var(--editor))] py-1.5">
      <div className="px-3 text-sm">
        <span className="text-fg-3">dead-lettered from </span>
        <span className={cn(dataFont, "font-medium")}>{textOf(originQueue)}</span>
        <span className="text-fg-3">
          {" "}
          {textOf(ownValue(first, "reason"))} · {typeof firstCount === "number" ? formatInt(firstCount) : "–"}×
        </span>
      </div>
      {row.deaths.map((entry, index) => (
        <DeathEntry key={index} entry={entry} index={index} count={row.deaths.length} error={index === 0 ? error : null} />
      ))}
      {origin ? (
        <div className="px-3 pt-1">
          <Button size="sm" disabled={!canWrite} title={canWrite ? undefined : (writeReason ?? undefined)} onClick={onReplay}>
            Replay to {replayTarget ?? ""}
          </Button>
        </div>
      ) : null}
    </section>
  );
}

function PayloadView({ row }: { row: MessageRow }) {
  if (row.binary !== null) return <pre className={cn(dataFont, "overflow-x-auto px-3 py-2 text-xs")}>{hexDump(row.binary)}</pre>;
  if ("json" in row) return <JsonTree value={row.json} defaultDepth={3} className="px-3 py-2" />;
  if (row.text === "") {
    return (
      <div className="px-3 py-2">
        <MissingValue />
      </div>
    );
  }
  return <pre className={cn(dataFont, "px-3 py-2 text-xs break-words whitespace-pre-wrap")}>{row.text}</pre>;
}

export function MessageInspector({ row, actions, canWrite, writeReason, onClose }: MessageInspectorProps) {
  const messageId = row.props.message_id;
  const offset = row.msg.offset;
  const origin = deathOrigin(row);
  const properties = inspectedProperties(row);
  const headerCount = Object.keys(row.headers).length;
  const truncated = row.msg.payload_bytes > row.text.length && row.binary === null && row.msg.payload_encoding === "string";
  const disabledTitle = canWrite ? undefined : (writeReason ?? undefined);
  return (
    <Inspector
      label="Message"
      title={
        <>
          Message{typeof messageId === "string" && messageId !== "" ? <span className="text-fg-3"> {messageId}</span> : null}
        </>
      }
      subtitle={typeof offset === "number" ? `offset ${offset}` : `#${row.index + 1}`}
      actions={
        <>
          <Button size="icon-sm" variant="ghost" aria-label="Copy payload" title="Copy payload" onClick={() => actions.copy(row)}>
            <Copy aria-hidden="true" />
          </Button>
          <Button size="icon-sm" variant="ghost" aria-label="Republish to… (R)" title="Republish to… (R)" onClick={() => actions.republish(row)}>
            <Send aria-hidden="true" />
          </Button>
        </>
      }
      onClose={onClose}
    >
      {row.deaths.length > 0 ? <DeadLetterBlock row={row} canWrite={canWrite} writeReason={writeReason} onReplay={() => actions.replay([row])} /> : null}
      <SectionBar count={Object.keys(properties).length}>Properties</SectionBar>
      <TypedTree value={properties} open={1} />
      <SectionBar count={headerCount}>Headers</SectionBar>
      {headerCount > 0 ? (
        <TypedTree value={row.headers} open={1} />
      ) : (
        <div className="px-3 py-2">
          <MissingValue />
        </div>
      )}
      <SectionBar count={`${payloadKind(row)} · ${formatBytes(row.msg.payload_bytes)}`}>Payload</SectionBar>
      <PayloadView row={row} />
      {truncated ? <p className="px-3 pb-2 text-xs text-fg-3">Truncated to {formatBytes(row.text.length)} for display.</p> : null}
      <SectionBar>Actions</SectionBar>
      <div className="flex flex-wrap gap-1.5 px-3 py-2">
        <Button size="sm" onClick={() => actions.copy(row)}>
          Copy payload
        </Button>
        {origin ? (
          <Button size="sm" disabled={!canWrite} title={disabledTitle} onClick={() => actions.replay([row])}>
            Replay
          </Button>
        ) : null}
        <Button size="sm" disabled={!canWrite} title={disabledTitle} onClick={() => actions.move([row])}>
          Move…
        </Button>
        <Button size="sm" onClick={() => actions.republish(row)}>
          Republish to…
        </Button>
        <Button size="sm" className="text-danger" disabled={!canWrite} title={disabledTitle} onClick={() => actions.remove([row])}>
          Delete
        </Button>
      </div>
      <KeyHints
        hints={[
          { label: "Republish", key: "R" },
          ...(origin ? [{ label: "Replay", key: "⏎" }] : []),
          { label: "Copy", key: "Ctrl C" },
        ]}
      />
    </Inspector>
  );
}
