// A fetched message as the queue views hold it: the payload decoded as text, JSON or bytes, the
// properties, headers and dead-letter history picked out, and the record the filter reads. Decoding
// never throws: a record of the wrong shape, bad base64 or bad UTF-8 still gives a row.
import type { MessageRecord } from "../data/messages";
import { isObject, isPlainRecord, ownValue } from "./ownKeys";

/** What the message filter reads of a message. */
export interface FilterRecord {
  routing_key: unknown;
  exchange: unknown;
  redelivered: unknown;
  offset: unknown;
  headers: Record<string, unknown>;
  properties: Record<string, unknown>;
  /** The parsed payload when it is JSON. */
  payload: unknown;
  /** The payload as text; "" for a binary payload. */
  payloadText: string;
}

export interface MessageRow {
  /** The row's identity: the fingerprint (or "m"), "#" and the index, distinct even for equal messages. */
  key: string;
  index: number;
  msg: MessageRecord;
  props: Record<string, unknown>;
  headers: Record<string, unknown>;
  /** The x-death entries, newest dead-lettering first. */
  deaths: unknown[];
  /** Present only when the payload is JSON. */
  json?: unknown;
  text: string;
  /** The payload's bytes when they are not text, else null. */
  binary: Uint8Array | null;
  record: FilterRecord;
}

const strictUtf8 = new TextDecoder("utf-8", { fatal: true });
// Standard alphabet with its padding, as the broker and the native side write it.
const base64Shape = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;
const jsonStart = /^\s*[[{]/;

/** The bytes of a standard, padded base64 text, or null when it is not one. */
export function decodeBase64(text: string): Uint8Array | null {
  if (!base64Shape.test(text)) return null;
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function decodeUtf8(bytes: Uint8Array): string | null {
  try {
    return strictUtf8.decode(bytes);
  } catch {
    return null;
  }
}

function parseJsonPayload(text: string): { json?: unknown } {
  // A bare number, string or literal is never taken as JSON: only objects and arrays are.
  if (!jsonStart.test(text)) return {};
  try {
    return { json: JSON.parse(text) };
  } catch {
    return {};
  }
}

/** The message's fingerprint, "" when it has none. */
export function fingerprintOf(row: Pick<MessageRow, "msg">): string {
  const fingerprint: unknown = row.msg.fingerprint;
  return typeof fingerprint === "string" ? fingerprint : "";
}

export function decodeMessage(msg: MessageRecord, index: number): MessageRow {
  const source: Record<string, unknown> = isObject(msg) ? (msg as unknown as Record<string, unknown>) : {};
  const rawProperties = ownValue(source, "properties");
  const props = isPlainRecord(rawProperties) ? rawProperties : {};
  const rawHeaders = ownValue(props, "headers");
  const headers = isObject(rawHeaders) ? rawHeaders : {};
  const rawDeaths = ownValue(headers, "x-death");
  const deaths = Array.isArray(rawDeaths) ? rawDeaths : [];

  const payload = ownValue(source, "payload");
  let text = typeof payload === "string" ? payload : "";
  let binary: Uint8Array | null = null;
  if (ownValue(source, "payload_encoding") === "base64") {
    const bytes = decodeBase64(text);
    if (bytes === null) {
      // Undecodable: shown as 0 bytes, with the text as received kept for copying and export.
      binary = new Uint8Array(0);
    } else {
      const decoded = decodeUtf8(bytes);
      if (decoded === null) binary = bytes;
      else text = decoded;
    }
  }
  const parsed = binary === null ? parseJsonPayload(text) : {};

  const fingerprint = ownValue(source, "fingerprint");
  const key = `${typeof fingerprint === "string" && fingerprint !== "" ? fingerprint : "m"}#${index}`;
  const row: MessageRow = {
    key,
    index,
    msg,
    props,
    headers,
    deaths,
    text,
    binary,
    record: {
      routing_key: ownValue(source, "routing_key"),
      exchange: ownValue(source, "exchange"),
      redelivered: ownValue(source, "redelivered"),
      offset: ownValue(source, "offset") ?? null,
      headers,
      properties: props,
      payload: parsed.json,
      payloadText: binary === null ? text : "",
    },
  };
  if ("json" in parsed) row.json = parsed.json;
  return row;
}

/** The fingerprints to hand a transfer as its selection: each once, in the order first seen, none empty. */
export function uniqueFingerprints(rows: readonly MessageRow[]): string[] {
  const seen = new Set<string>();
  for (const row of rows) {
    const fingerprint = fingerprintOf(row);
    if (fingerprint !== "") seen.add(fingerprint);
  }
  return [...seen];
}

export interface DeathOrigin {
  /** Undefined when the entry names none (or not as text). */
  queue: string | undefined;
  exchange: string | undefined;
  /** The first of its routing keys; "" when there is none. */
  routingKey: string;
}

const textOrUndefined = (value: unknown) => (typeof value === "string" ? value : undefined);

/** Where the message was first dead-lettered from: the last x-death entry; null without one. */
export function deathOrigin(row: Pick<MessageRow, "deaths">): DeathOrigin | null {
  if (row.deaths.length === 0) return null;
  const oldest = row.deaths[row.deaths.length - 1];
  const entry = isObject(oldest) ? oldest : {};
  const routingKeys = ownValue(entry, "routing-keys");
  const first = Array.isArray(routingKeys) && routingKeys.length > 0 ? routingKeys[0] : undefined;
  return {
    queue: textOrUndefined(ownValue(entry, "queue")),
    exchange: textOrUndefined(ownValue(entry, "exchange")),
    routingKey: textOrUndefined(first) ?? "",
  };
}

/** AMQP and x-death times are in seconds; a positive number in milliseconds, else null. */
export function secondsToMs(value: unknown): number | null {
  return typeof value === "number" && value > 0 ? value * 1000 : null;
}
