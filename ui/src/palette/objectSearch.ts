// Object search across the connected clusters, the parts without a broker: the search key, reading
// the three answers of one connection, and narrowing older results while a newer search runs.
import { listRows } from "../data/usePagedList";

export type FoundKind = "vhost" | "queue" | "exchange";

/** A queue, stream, exchange or virtual host found by name. For a virtual host `vhost` and `name` are both its name. */
export interface FoundObject {
  cid: string;
  kind: FoundKind;
  vhost: string;
  name: string;
  /** Queues and exchanges. */
  type?: string;
  /** Queues. */
  messages?: number;
}

/** A connection whose search failed: the first error of its requests. */
export interface SearchFailure {
  cid: string;
  error: string;
}

export const searchPageSize = 100;
export const searchDebounceMs = 180;
export const minimumQueryLength = 2;

/** Empty when disabled or the trimmed query is too short; else the sorted ids, "|" and the trimmed query. */
export function searchKey(connectedIds: readonly string[], query: string, enabled = true): string {
  const trimmed = query.trim();
  if (!enabled || trimmed.length < minimumQueryLength) return "";
  return `${[...connectedIds].sort().join(",")}|${trimmed}`;
}

/** The query a search key was made from. */
export function queryOfKey(key: string): string {
  return key.slice(key.indexOf("|") + 1);
}

export const holds = (text: string, query: string) => text.toLowerCase().includes(query.trim().toLowerCase());

/** Results of an older query cut down to the names that hold the new one. */
export function narrowResults(results: readonly FoundObject[], query: string): FoundObject[] {
  return results.filter((found) => holds(found.name, query));
}

function record(value: unknown): Record<string, unknown> {
  return typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
}

const textOf = (value: unknown) => (typeof value === "string" ? value : "");

const isSystemExchange = (name: string) => name === "" || name.startsWith("amq.");

/**
 * One connection's found objects, in this order: the virtual hosts whose name holds the query
 * (compared here), every queue of the queue answer, and every exchange of the exchange answer except
 * the default one and the "amq." ones. An answer that is missing counts as empty.
 */
export function foundObjects(
  cid: string,
  query: string,
  answers: { queues?: unknown; exchanges?: unknown; vhosts?: unknown },
): FoundObject[] {
  const found: FoundObject[] = [];
  for (const vhost of listRows(answers.vhosts).map(record)) {
    const name = textOf(vhost.name);
    if (holds(name, query)) found.push({ cid, kind: "vhost", vhost: name, name });
  }
  for (const queue of listRows(answers.queues).map(record)) {
    const messages = queue.messages;
    found.push({
      cid,
      kind: "queue",
      vhost: textOf(queue.vhost),
      name: textOf(queue.name),
      type: textOf(queue.type) || undefined,
      messages: typeof messages === "number" && Number.isFinite(messages) ? messages : undefined,
    });
  }
  for (const exchange of listRows(answers.exchanges).map(record)) {
    const name = textOf(exchange.name);
    if (isSystemExchange(name)) continue;
    found.push({ cid, kind: "exchange", vhost: textOf(exchange.vhost), name, type: textOf(exchange.type) || undefined });
  }
  return found;
}
