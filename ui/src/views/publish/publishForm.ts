// What the publish form derives from what the user typed: the headers, the checks that block a
// publish, the repetitions, the message properties and the texts of the outcome. No React.
import type { MessageHeaders } from "../../data/routing";

export type HeaderType = "string" | "number" | "boolean";
export type PayloadEncoding = "string" | "base64";

/** One header line of the form. */
export interface HeaderRow {
  id: number;
  key: string;
  type: HeaderType;
  value: string;
}

/** AMQP properties in the management API's names, as a host hands them in to republish a message. */
export interface MessageProperties {
  content_type?: string;
  delivery_mode?: number;
  priority?: number;
  correlation_id?: string;
  message_id?: string;
  reply_to?: string;
  expiration?: string;
  type?: string;
  app_id?: string;
  timestamp?: number;
  headers?: Record<string, unknown>;
  [other: string]: unknown;
}

/** The fields of the properties section, as typed. */
export interface PropertyFields {
  contentType: string;
  /** "2" persistent, "1" transient. */
  deliveryMode: "1" | "2";
  priority: string;
  correlationId: string;
  messageId: string;
  replyTo: string;
  expiration: string;
  type: string;
  appId: string;
  timestamp: boolean;
}

// Shared by every form of the page, so rows of two forms never share an id.
let lastRowId = 0;

/** A new header row id. */
export function nextHeaderRowId(): number {
  lastRowId += 1;
  return lastRowId;
}

/** A header value as the text a row edits: JSON for objects and arrays, the plain form otherwise. */
function valueText(value: unknown): string {
  if (value === null) return "null";
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}

/** The rows for the headers a host handed in. */
export function headerRowsFrom(headers: Record<string, unknown> | undefined | null): HeaderRow[] {
  if (!headers || typeof headers !== "object") return [];
  return Object.entries(headers).map(([key, value]) => ({
    id: nextHeaderRowId(),
    key,
    type: typeof value === "number" ? "number" : typeof value === "boolean" ? "boolean" : "string",
    value: valueText(value),
  }));
}

/** The row after its type changed: a boolean starts at "true", leaving boolean clears the value. */
export function withHeaderType(row: HeaderRow, type: HeaderType): HeaderRow {
  if (type === row.type) return row;
  if (type === "boolean") return { ...row, type, value: "true" };
  if (row.type === "boolean") return { ...row, type, value: "" };
  return { ...row, type };
}

/** A number typed in a field, or null when it is blank or not a number. */
export function numberOf(text: string): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

export interface HeadersResult {
  headers: Record<string, string | number | boolean>;
  /** The first bad row's text. */
  error: string | null;
}

/** The message headers of the rows with a key (kept as typed), and the first bad number's text. */
export function headersFromRows(rows: readonly HeaderRow[]): HeadersResult {
  const headers: Record<string, string | number | boolean> = {};
  let error: string | null = null;
  for (const row of rows) {
    if (row.key.trim() === "") continue;
    if (row.type === "number") {
      const value = numberOf(row.value);
      if (value === null) {
        error ??= `Header "${row.key}" is not a number`;
        continue;
      }
      headers[row.key] = value;
    } else if (row.type === "boolean") {
      headers[row.key] = row.value === "true";
    } else {
      headers[row.key] = row.value;
    }
  }
  return { headers, error };
}

/** Whether a text decodes as base64 once its white space is removed; the decoder is strict. */
export function isBase64(text: string): boolean {
  const compact = text.replace(/\s+/g, "");
  if (compact.length % 4 !== 0 || !/^[A-Za-z0-9+/]*={0,2}$/.test(compact)) return false;
  try {
    atob(compact);
    return true;
  } catch {
    return false;
  }
}

export function payloadError(encoding: PayloadEncoding, payload: string): string | null {
  if (encoding !== "base64" || payload.trim() === "") return null;
  return isBase64(payload) ? null : "Payload is not valid base64";
}

/**
 * "Priority is a number" unless the field is empty or holds a priority the message can carry: the
 * broker writes it into one octet, so a number above 255 would arrive as another one.
 */
export function priorityError(priority: string): string | null {
  if (priority === "") return null;
  return /^\d{1,3}$/.test(priority) && Number(priority) <= 255 ? null : "Priority is a number";
}

export type JsonState = "valid" | "invalid" | null;

export function jsonState(encoding: PayloadEncoding, payload: string): JsonState {
  if (encoding === "base64" || payload.trim() === "") return null;
  try {
    JSON.parse(payload);
    return "valid";
  } catch {
    return "invalid";
  }
}

export function isJsonType(contentType: string): boolean {
  return /json/i.test(contentType);
}

/** The payload re-written with two-space indentation; only for a payload that parses. */
export function formatJson(payload: string): string {
  return JSON.stringify(JSON.parse(payload), null, 2);
}

/** How many times to publish: the "times" field rounded down, 1 to 1000; 1 for nothing or 0. */
export function repetitions(times: string): number {
  const value = Math.floor(Number(times));
  if (!Number.isFinite(value) || value < 1 || times.trim() === "") return 1;
  return Math.min(value, 1000);
}

/** Keeps only digits, at most `limit` of them. */
export function digitsOnly(text: string, limit = Infinity): string {
  return text.replace(/\D+/g, "").slice(0, limit);
}

/** The fields of the properties section from what a host handed in. */
export function propertyFieldsFrom(properties: MessageProperties | undefined): PropertyFields {
  const text = (value: unknown) => (typeof value === "string" ? value : value == null ? "" : String(value));
  return {
    contentType: typeof properties?.content_type === "string" ? properties.content_type : "application/json",
    deliveryMode: properties?.delivery_mode === 1 ? "1" : "2",
    priority: properties?.priority == null ? "" : String(properties.priority),
    correlationId: text(properties?.correlation_id),
    messageId: text(properties?.message_id),
    replyTo: text(properties?.reply_to),
    expiration: text(properties?.expiration),
    type: text(properties?.type),
    appId: text(properties?.app_id),
    timestamp: properties?.timestamp !== undefined,
  };
}

/** The number of properties set: the non-empty fields, the delivery mode, and the timestamp when on. */
export function propertiesCount(fields: PropertyFields): number {
  const texts = [
    fields.contentType.trim(),
    fields.priority,
    fields.correlationId,
    fields.messageId,
    fields.replyTo,
    fields.expiration,
    fields.type,
    fields.appId,
  ];
  return texts.filter((text) => text !== "").length + 1 + (fields.timestamp ? 1 : 0);
}

/** The properties every repetition of a run carries, the timestamp in whole seconds of `nowMs`. */
export function buildProperties(fields: PropertyFields, headers: MessageHeaders, nowMs: number): MessageProperties {
  const properties: MessageProperties = { delivery_mode: Number(fields.deliveryMode) };
  const contentType = fields.contentType.trim();
  if (contentType !== "") properties.content_type = contentType;
  if (Object.keys(headers).length > 0) properties.headers = { ...headers };
  if (fields.priority !== "") properties.priority = Number(fields.priority);
  const texts: [keyof MessageProperties, string][] = [
    ["correlation_id", fields.correlationId],
    ["message_id", fields.messageId],
    ["reply_to", fields.replyTo],
    ["expiration", fields.expiration],
    ["type", fields.type],
    ["app_id", fields.appId],
  ];
  for (const [name, value] of texts) if (value !== "") properties[name] = value;
  if (fields.timestamp) properties.timestamp = Math.floor(nowMs / 1000);
  return properties;
}

/** What a publish button shows while a run is under way. */
export function progressText(index: number, count: number): string {
  return count > 1 ? `Publishing ${index} of ${count}` : "Publishing";
}

export interface PublishOutcome {
  count: number;
  published: number;
  routed: number;
  /** Queues the form predicted; 0 when it had no routing data or predicted none. */
  predicted: number;
}

export interface ToastText {
  tone: "success" | "warning" | "error";
  text: string;
}

/** The toast after a run that did not fail. */
export function outcomeToast({ count, published, routed, predicted }: PublishOutcome): ToastText {
  const what = count > 1 ? `${published} messages` : "Message";
  if (routed === published) {
    // Routed without a predicted queue: no routing data, or an alternate exchange took it.
    if (predicted === 0) return { tone: "success", text: `${what} published, routed` };
    return { tone: "success", text: `${what} published, routed to ${predicted} ${predicted === 1 ? "queue" : "queues"}` };
  }
  const some = routed === 0 ? "it was not" : `only ${routed} were`;
  return { tone: "warning", text: `${what} published, but ${some} routed to a queue` };
}

/** The toast of a run that failed after `published` messages. */
export function failureToast(published: number, count: number, error: string): ToastText {
  const head = published === 0 ? "Publish failed" : `Published ${published} of ${count}, then failed`;
  return { tone: "error", text: `${head}: ${error}` };
}

export interface ExchangeChoice {
  name: string;
  internal?: boolean;
}

const isSystem = (name: string) => name.startsWith("amq.");

/**
 * The exchanges offered: named, not internal, the current one added when missing; names beginning
 * "amq." after the others, each group in locale order.
 */
export function exchangeChoices(exchanges: readonly ExchangeChoice[], current: string): string[] {
  const names = new Set(exchanges.filter((entry) => entry.name !== "" && !entry.internal).map((entry) => entry.name));
  if (current !== "") names.add(current);
  return [...names].sort((a, b) => Number(isSystem(a)) - Number(isSystem(b)) || a.localeCompare(b));
}
