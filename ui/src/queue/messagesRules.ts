// The rules of the messages panel that need no page: how many to fetch, when writing is allowed, the
// dead-letter summary, what the confirmations say, and when chosen rows leave the table.
import type { StreamOffset } from "../data/messages";
import type { TransferResult } from "../data/transfers";
import { formatInt } from "../kit/format";
import type { ConfirmRequest, DestructiveAction } from "../shell/dialogs/confirmRequest";
import type { PublishDialogData } from "./dialogData";
import { faithfulJson } from "./jsonText";
import { fingerprintOf, type MessageRow } from "./messageRow";
import { isObject, ownValue } from "./ownKeys";
import { countOf, isClassic, type QueueObject } from "./queueObject";
import { isDeadLetterQueueName } from "./queueStatus";
import type { DeathSummary } from "./queueBanners";

export type FetchMode = "peek" | "ack" | "reject";
export type ResultMode = FetchMode | "stream";
export type StartKind = "first" | "last" | "next" | "offset" | "timestamp";

export const defaultCount = 50;
export const maxCount = 500;
/** Bodies are cut to this many bytes when fetched. */
export const fetchTruncate = 50_000;

/** The count field's text as a count: 50 when it isn't a number or is 0, else a whole number in 1..500. */
export function readCount(text: string): number {
  const value = Number(text);
  if (Number.isNaN(value) || value === 0) return defaultCount;
  return Math.min(maxCount, Math.max(1, Math.trunc(value)));
}

/** What the count field keeps of typed text: its digits. */
export function digitsOnly(text: string): string {
  return text.replace(/\D+/g, "");
}

export const readOnlyReason = "This connection is read-only";
export const streamWriteReason = "Stream messages stay in the log; republish a copy instead";
export const amqpOffWriteReason = "Moving or deleting chosen messages needs AMQP, which is off for this connection";
export const takenReason = "These messages were already taken off the queue";
export const transferRunningReason = "A transfer of these messages is running; wait for it or cancel it";

/** Why chosen messages can't be replayed, moved or deleted here; null when they can. */
export function writeReason({ readOnly, stream, amqp }: { readOnly: boolean; stream: boolean; amqp: boolean }): string | null {
  if (readOnly) return readOnlyReason;
  if (stream) return streamWriteReason;
  if (!amqp) return amqpOffWriteReason;
  return null;
}

/**
 * Why the rows of a result can't be written, or null when they can: rows taken off the queue first,
 * then the connection's reason, then a transfer of the panel that is still running.
 */
export function rowsWriteReason(reason: string | null, mode: ResultMode | null, transferRunning: boolean): string | null {
  if (mode === "ack" || mode === "reject") return takenReason;
  if (reason !== null) return reason;
  if (mode !== "peek") return takenReason;
  if (transferRunning) return transferRunningReason;
  return null;
}

/** A local date and time as the date-time field gives it, in milliseconds; null when it doesn't read. */
export function parseLocalDateTime(text: string): number | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?$/.exec(text.trim());
  if (!match) return null;
  const [, year, month, day, hours, minutes, seconds = "0", ms = "0"] = match;
  const date = new Date(Number(year), Number(month) - 1, Number(day), Number(hours), Number(minutes), Number(seconds), Number(ms.padEnd(3, "0")));
  return Number.isNaN(date.getTime()) ? null : date.getTime();
}

/** Where a stream read starts; `now` in milliseconds stands in for a missing or unreadable time. */
export function streamStart(kind: StartKind, value: string, now: number): StreamOffset {
  if (kind === "offset") {
    const offset = Math.trunc(Number(value));
    return { kind: "offset", value: Number.isFinite(offset) ? offset : 0 };
  }
  if (kind === "timestamp") return { kind: "timestamp", value: Math.floor((parseLocalDateTime(value) ?? now) / 1000) };
  return { kind };
}

const textOf = (value: unknown): string => (typeof value === "string" ? value : value == null ? "" : String(value));

/** The queue and reason of the message's first dead-lettering (its last x-death entry); null without one. */
export function firstDeath(row: Pick<MessageRow, "deaths">): DeathSummary | null {
  if (row.deaths.length === 0) return null;
  const oldest = row.deaths[row.deaths.length - 1];
  const entry = isObject(oldest) ? oldest : {};
  return { queue: textOf(ownValue(entry, "queue")), reason: textOf(ownValue(entry, "reason")) };
}

/** How often the message was dead-lettered: the sum of its x-death counts. */
export function deathCount(row: Pick<MessageRow, "deaths">): number {
  let sum = 0;
  for (const entry of row.deaths) {
    const count = isObject(entry) ? ownValue(entry, "count") : undefined;
    if (typeof count === "number" && Number.isFinite(count)) sum += count;
  }
  return sum;
}

/** The first dead-lettering most rows share; the first one met wins a tie; null when no row has one. */
export function deathSummary(rows: readonly MessageRow[]): DeathSummary | null {
  // A map keeps the order pairs were first seen in, which settles ties.
  const counts = new Map<string, { summary: DeathSummary; count: number }>();
  for (const row of rows) {
    const death = firstDeath(row);
    if (death === null) continue;
    const key = JSON.stringify([death.queue, death.reason]);
    const entry = counts.get(key) ?? { summary: death, count: 0 };
    entry.count += 1;
    counts.set(key, entry);
  }
  let best: { summary: DeathSummary; count: number } | null = null;
  for (const entry of counts.values()) if (best === null || entry.count > best.count) best = entry;
  return best?.summary ?? null;
}

/** Whether two summaries say the same. */
export function sameSummary(a: DeathSummary | null, b: DeathSummary | null): boolean {
  return a === b || (a !== null && b !== null && a.queue === b.queue && a.reason === b.reason);
}

/** The headers without the broker's dead-letter history, for a copy published anew. */
export function stripDeathHeaders(headers: Record<string, unknown>): Record<string, unknown> {
  const kept: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(headers)) {
    if (key === "x-death" || key.startsWith("x-first-death") || key.startsWith("x-last-death")) continue;
    kept[key] = value;
  }
  return kept;
}

/**
 * The payload as the user takes it away: pretty JSON when the parsed value stands for the received
 * text, the received base64 text of a binary payload, else the text as received.
 */
export function payloadText(row: MessageRow): string {
  if (row.binary !== null) return typeof row.msg.payload === "string" ? row.msg.payload : "";
  if (faithfulJson(row) !== null) {
    try {
      return JSON.stringify(row.json, null, 2);
    } catch {
      return row.text;
    }
  }
  return row.text;
}

/** What the publish dialog starts with to republish a message: its route, payload and properties, without its dead-letter history. */
export function republishData(row: MessageRow): PublishDialogData {
  const properties: Record<string, unknown> = { ...row.props, headers: stripDeathHeaders(row.headers) };
  return {
    exchange: textOf(row.msg.exchange),
    routingKey: textOf(row.msg.routing_key),
    payload: payloadText(row),
    properties: properties as PublishDialogData["properties"],
  };
}

/** Whether any row carries an x-death entry. */
export const anyDeath = (rows: readonly MessageRow[]): boolean => rows.some((row) => row.deaths.length > 0);

/** The confirmation of a fetch that takes messages off the queue (Get (ack) or Reject). */
export function fetchConfirmation(mode: "ack" | "reject", count: number, queue: string, filterText: string): DestructiveAction {
  const filtered = filterText.trim() === "" ? "" : " The filter only narrows what is shown; every fetched message is affected.";
  if (mode === "ack") {
    return {
      title: `Take ${formatInt(count)} messages from ${queue}?`,
      // The queue's copy is gone afterwards; only the cut body shown here remains.
      message: `Get (ack) removes every message it reads from the queue. Bodies over 50,000 bytes are kept only cut.${filtered}`,
      confirmLabel: "Get and remove",
      guard: queue,
    };
  }
  return {
    title: `Reject ${formatInt(count)} messages of ${queue}?`,
    message: `Reject reads messages and rejects them without requeue: they go to the queue's dead-letter exchange, or are dropped when it has none.${filtered}`,
    confirmLabel: "Reject",
    guard: queue,
  };
}

/** The question asked before a replay on a connection with typed confirmation. */
export function replayConfirmation(count: number, profileName: string, queue: string): ConfirmRequest {
  const one = count === 1;
  return {
    title: one ? "Replay this message?" : `Replay ${formatInt(count)} messages?`,
    message: `${one ? "It is" : "They are"} published again where ${one ? "it was" : "they were"} first sent (from x-death) on ${profileName}, and taken off ${queue} once the broker confirms. Live consumers will process ${one ? "it" : "them"}.`,
    confirmLabel: one ? "Replay message" : `Replay ${formatInt(count)} messages`,
  };
}

/**
 * The rows of `chosen` that share their fingerprint with another fetched row: a transfer takes the
 * first copy of each fingerprint in the queue, which may not be the one the user looked at.
 */
export function indistinguishableCount(chosen: readonly MessageRow[], all: readonly MessageRow[]): number {
  const copies = new Map<string, number>();
  for (const row of all) {
    const fingerprint = fingerprintOf(row);
    if (fingerprint !== "") copies.set(fingerprint, (copies.get(fingerprint) ?? 0) + 1);
  }
  return chosen.filter((row) => (copies.get(fingerprintOf(row)) ?? 0) > 1).length;
}

export function deleteConfirmation(count: number, queue: string, indistinguishable: number): DestructiveAction {
  const one = count === 1;
  const twins =
    indistinguishable > 0
      ? ` ${formatInt(indistinguishable)} of the chosen messages can't be told apart from others; the first matching copies in the queue are taken.`
      : "";
  return {
    title: one ? "Delete this message?" : `Delete ${formatInt(count)} messages?`,
    message: `${one ? "The message is" : "They are"} taken off ${queue} and acknowledged, so the broker forgets ${one ? "it" : "them"}. This cannot be undone.${twins}`,
    confirmLabel: one ? "Delete message" : `Delete ${formatInt(count)} messages`,
    guard: queue,
  };
}

/** The label and verb of a transfer of chosen rows, for its progress line and outcome toast. */
export function transferWording(action: "replay" | "delete", count: number): { label: string; verb: string } {
  const one = count === 1;
  if (action === "replay") return { label: one ? "Replayed to origin" : `Replayed ${formatInt(count)} messages`, verb: "replayed" };
  return { label: one ? "Message deleted" : `Deleted ${formatInt(count)} messages`, verb: "deleted" };
}

/**
 * Whether the chosen rows are gone from the queue: every one of them was taken, nothing failed and
 * nothing was missing. Rows sharing a fingerprint are taken once, so they then stay.
 */
export function chosenRowsTaken(chosenCount: number, result: TransferResult | null): boolean {
  return result !== null && chosenCount > 0 && result.done === chosenCount && result.failed === 0 && result.missing === 0;
}

/**
 * Whether the panel peeks by itself: once, before any result, on a classic queue with a dead-letter
 * name and ready messages, in Peek mode. Never on a quorum queue, where every peek is a delivery that
 * counts toward the delivery limit, nor on a stream.
 */
export function autoPeekWanted({ ran, hasResult, queue, name, mode }: { ran: boolean; hasResult: boolean; queue: QueueObject; name: string; mode: FetchMode }): boolean {
  return !ran && !hasResult && mode === "peek" && isClassic(queue) && isDeadLetterQueueName(name) && countOf(queue.messages_ready) > 0;
}

const modeTexts: Record<ResultMode, string> = {
  peek: "requeued",
  ack: "acked and removed",
  reject: "rejected",
  stream: "read from the log",
};

/** The result line's parts after the bold visible count, joined by " · " when shown. */
export function resultLineParts({ visible, fetched, ready, mode, ms }: { visible: number; fetched: number; ready: number | null; mode: ResultMode; ms: number }): { count: string; of: string; rest: string[] } {
  const rest: string[] = [];
  if (ready !== null) rest.push(`${formatInt(ready)} ready`);
  rest.push(modeTexts[mode], `${Math.round(ms)} ms`);
  return { count: formatInt(visible), of: visible !== fetched ? ` of ${formatInt(fetched)} read` : "", rest };
}
