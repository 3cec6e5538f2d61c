// The arguments of a new queue: the common ones offered per queue type, how a typed value is read,
// and the body of the declaration. No React.

export type QueueType = "quorum" | "classic" | "stream";
export const queueTypes: readonly QueueType[] = ["quorum", "classic", "stream"];

export type ArgumentKind = "number" | "text" | "boolean";

export interface CatalogArgument {
  key: string;
  label: string;
  kind: ArgumentKind;
  for: readonly QueueType[];
  hint: string;
  choices?: readonly string[];
}

/** The common queue arguments, in the order they are offered. */
export const queueArgumentCatalog: readonly CatalogArgument[] = [
  { key: "x-message-ttl", label: "Message TTL", kind: "number", for: ["classic", "quorum"], hint: "milliseconds" },
  { key: "x-expires", label: "Queue expiry", kind: "number", for: ["classic"], hint: "milliseconds idle before it is deleted" },
  { key: "x-max-length", label: "Max length", kind: "number", for: ["classic", "quorum", "stream"], hint: "messages" },
  { key: "x-max-length-bytes", label: "Max length (bytes)", kind: "number", for: ["classic", "quorum", "stream"], hint: "bytes" },
  {
    key: "x-overflow",
    label: "Overflow",
    kind: "text",
    for: ["classic", "quorum"],
    hint: "what to do when full",
    choices: ["drop-head", "reject-publish", "reject-publish-dlx"],
  },
  { key: "x-dead-letter-exchange", label: "Dead-letter exchange", kind: "text", for: ["classic", "quorum"], hint: "exchange name" },
  { key: "x-dead-letter-routing-key", label: "Dead-letter routing key", kind: "text", for: ["classic", "quorum"], hint: "optional" },
  { key: "x-single-active-consumer", label: "Single active consumer", kind: "boolean", for: ["classic", "quorum"], hint: "one consumer at a time" },
  { key: "x-delivery-limit", label: "Delivery limit", kind: "number", for: ["quorum"], hint: "redeliveries before dead-lettering" },
  { key: "x-max-age", label: "Max age", kind: "text", for: ["stream"], hint: "e.g. 7D, 12h, 30m" },
  { key: "x-initial-cluster-size", label: "Initial cluster size", kind: "number", for: ["quorum", "stream"], hint: "replicas" },
];

const catalogByKey = new Map(queueArgumentCatalog.map((entry) => [entry.key, entry]));

export function catalogEntry(key: string): CatalogArgument | undefined {
  return catalogByKey.get(key);
}

/** One argument line of the create dialog. */
export interface QueueArgumentRow {
  id: number;
  key: string;
  value: string;
}

// Shared by every create-queue dialog of the page.
let lastArgumentRowId = 0;

/** A new row; a catalog key starts at "true" for a boolean, its first choice, or empty. */
export function newArgumentRow(key = ""): QueueArgumentRow {
  lastArgumentRowId += 1;
  const entry = catalogEntry(key);
  const value = entry?.kind === "boolean" ? "true" : (entry?.choices?.[0] ?? "");
  return { id: lastArgumentRowId, key, value };
}

/** The catalog entries offered for the type and not yet used by a row. */
export function offeredArguments(type: QueueType, rows: readonly QueueArgumentRow[]): CatalogArgument[] {
  const used = new Set(rows.map((row) => row.key));
  return queueArgumentCatalog.filter((entry) => entry.for.includes(type) && !used.has(entry.key));
}

/** The rows kept when the type changes: catalog rows the new type doesn't offer go. */
export function rowsForType(rows: readonly QueueArgumentRow[], type: QueueType): QueueArgumentRow[] {
  return rows.filter((row) => {
    const entry = catalogEntry(row.key);
    return !entry || entry.for.includes(type);
  });
}

export type ParsedValue = { ok: true; value: unknown } | { ok: false; error: string };

/** A value outside the catalog: true, false, a number, or the text exactly as typed. */
export function looseValue(text: string): unknown {
  const trimmed = text.trim();
  if (trimmed === "true") return true;
  if (trimmed === "false") return false;
  if (/^-?\d+(\.\d+)?$/.test(trimmed)) return Number(trimmed);
  return text;
}

/** A row's value as the broker gets it, by the catalog's kind of its key. */
export function parseArgumentValue(row: Pick<QueueArgumentRow, "key" | "value">): ParsedValue {
  const entry = catalogEntry(row.key);
  const trimmed = row.value.trim();
  if (!entry) return { ok: true, value: looseValue(row.value) };
  if (entry.kind === "boolean") return { ok: true, value: trimmed !== "false" };
  if (entry.kind === "number") {
    return /^\d+$/.test(trimmed) ? { ok: true, value: Number(trimmed) } : { ok: false, error: `${row.key} takes a whole number` };
  }
  return trimmed !== "" ? { ok: true, value: trimmed } : { ok: false, error: `${row.key} needs a value` };
}

export type ParsedArguments = { ok: true; arguments: Record<string, unknown> } | { ok: false; error: string };

/** The rows with a key, under the trimmed key; the first failing value stops. */
export function parseArgumentRows(rows: readonly QueueArgumentRow[]): ParsedArguments {
  const parsed: Record<string, unknown> = {};
  for (const row of rows) {
    const key = row.key.trim();
    if (key === "") continue;
    const value = parseArgumentValue({ key, value: row.value });
    if (!value.ok) return value;
    parsed[key] = value.value;
  }
  return { ok: true, arguments: parsed };
}

export interface QueueBody {
  durable: boolean;
  auto_delete: boolean;
  arguments: Record<string, unknown>;
}

/** The declaration: only a classic queue may be transient or auto-deleted; a row may set the type. */
export function createQueueBody(type: QueueType, durable: boolean, autoDelete: boolean, args: Record<string, unknown>): QueueBody {
  const classic = type === "classic";
  return {
    durable: !classic || durable,
    auto_delete: classic && autoDelete,
    arguments: { "x-queue-type": type, ...args },
  };
}

/** The help line under the type. */
export const queueTypeHelp: Record<QueueType, string> = {
  quorum: "Quorum is the right default for data you cannot lose.",
  stream: "A stream is an append-only log: consumers read it, they don't remove messages.",
  classic: "Classic queues are the lightest, and the only ones that can be transient or exclusive.",
};
