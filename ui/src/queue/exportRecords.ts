// Messages as the JSON export writes them.
import { faithfulJson } from "./jsonText";
import type { MessageRow } from "./messageRow";

export interface ExportRecord {
  exchange: unknown;
  routing_key: unknown;
  redelivered: unknown;
  properties: Record<string, unknown>;
  payload: unknown;
  payload_encoding: "json" | "base64" | "string";
  /** Only stream messages have one. */
  offset?: unknown;
}

function payloadOf(row: MessageRow): Pick<ExportRecord, "payload" | "payload_encoding"> {
  // The base64 text as received: re-encoding the bytes would give the same text, or none for bad base64.
  if (row.binary !== null) return { payload: row.text, payload_encoding: "base64" };
  // A JSON payload that wouldn't be written back as it came goes out as its text.
  if (faithfulJson(row) !== null) return { payload: row.json, payload_encoding: "json" };
  return { payload: row.text, payload_encoding: "string" };
}

export function exportRecords(rows: readonly MessageRow[]): ExportRecord[] {
  return rows.map((row) => {
    const record: ExportRecord = {
      exchange: row.record.exchange,
      routing_key: row.record.routing_key,
      redelivered: row.record.redelivered,
      properties: row.props,
      ...payloadOf(row),
    };
    if (row.record.offset !== null && row.record.offset !== undefined) record.offset = row.record.offset;
    return record;
  });
}

const utf8 = new TextEncoder();

/** Bytes of the payload that arrived, or null when that can't be told (base64 that didn't decode). */
function arrivedBytes(row: MessageRow): number | null {
  if (row.binary === null) return utf8.encode(row.text).length;
  if (row.binary.length === 0 && row.text !== "") return null;
  return row.binary.length;
}

/** How many rows carry less of their payload than the message had: cut when they were read. */
export function truncatedCount(rows: readonly MessageRow[]): number {
  let count = 0;
  for (const row of rows) {
    const whole: unknown = row.msg.payload_bytes;
    const arrived = arrivedBytes(row);
    if (typeof whole === "number" && arrived !== null && whole > arrived) count += 1;
  }
  return count;
}
