// Message records for the queue feature's tests, shaped like the native side's.
import type { MessageRecord } from "../../data/messages";

/** A text message of the default exchange; `change` overrides fields. */
export function record(change: Partial<MessageRecord> & Record<string, unknown> = {}): MessageRecord {
  const payload = typeof change.payload === "string" ? change.payload : "hello";
  return {
    payload_bytes: new TextEncoder().encode(payload).length,
    redelivered: false,
    exchange: "",
    routing_key: "orders",
    properties: {},
    payload,
    payload_encoding: "string",
    fingerprint: "2068e7f2e4c0ab435a26",
    ...change,
  } as MessageRecord;
}

/** A record whose x-death header holds these entries (newest first, as the broker writes them). */
export function deadLettered(deaths: unknown[], change: Partial<MessageRecord> = {}): MessageRecord {
  return record({ properties: { headers: { "x-death": deaths } }, ...change });
}
