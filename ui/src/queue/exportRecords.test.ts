import { describe, expect, it } from "vitest";
import { exportRecords, truncatedCount } from "./exportRecords";
import { decodeMessage } from "./messageRow";
import { record } from "./test/records";

const rowsOf = (...records: ReturnType<typeof record>[]) => records.map(decodeMessage);

describe("exportRecords", () => {
  it("writes the fields in order, the payload by its kind", () => {
    const [json, text, binary] = exportRecords(
      rowsOf(
        record({ exchange: "shop", routing_key: "o.eu", redelivered: true, properties: { app_id: "billing" }, payload: '{"n": 1}' }),
        record({ payload: "plain" }),
        record({ payload: "/w==", payload_encoding: "base64" }),
      ),
    );
    expect(Object.keys(json)).toEqual(["exchange", "routing_key", "redelivered", "properties", "payload", "payload_encoding"]);
    expect(json).toEqual({
      exchange: "shop",
      routing_key: "o.eu",
      redelivered: true,
      properties: { app_id: "billing" },
      payload: { n: 1 },
      payload_encoding: "json",
    });
    expect([text.payload, text.payload_encoding]).toEqual(["plain", "string"]);
    expect([binary.payload, binary.payload_encoding]).toEqual(["/w==", "base64"]);
  });

  it("writes an offset for stream messages only", () => {
    const [queued, streamed, first] = exportRecords(rowsOf(record(), record({ offset: 42 }), record({ offset: 0 })));
    expect("offset" in queued).toBe(false);
    expect(streamed.offset).toBe(42);
    expect(Object.keys(streamed).at(-1)).toBe("offset");
    expect(first.offset).toBe(0);
    expect("offset" in exportRecords(rowsOf(record({ offset: null })))[0]).toBe(false);
  });

  it.each([
    ["an integer beyond 2^53", '{"id": 12345678901234567890}'],
    ["nesting too deep to write", `${"[".repeat(100_000)}${"]".repeat(100_000)}`],
  ])("keeps %s as the text received", (_title, payload) => {
    const [exported] = exportRecords(rowsOf(record({ payload })));
    expect(exported).toMatchObject({ payload, payload_encoding: "string" });
    expect(JSON.parse(JSON.stringify(exported)).payload).toBe(payload);
  });
});

describe("truncatedCount", () => {
  it.each<[string, Record<string, unknown>, number]>([
    ["whole text", { payload: "héllo", payload_bytes: 6 }, 0],
    ["text cut on reading", { payload: "héllo", payload_bytes: 50_001 }, 1],
    ["whole base64", { payload: "AP8A", payload_encoding: "base64", payload_bytes: 3 }, 0],
    ["base64 cut on reading", { payload: "AP8A", payload_encoding: "base64", payload_bytes: 9 }, 1],
    ["base64 of text cut", { payload: "aGk=", payload_encoding: "base64", payload_bytes: 9 }, 1],
    ["base64 that doesn't decode can't tell", { payload: "%%", payload_encoding: "base64", payload_bytes: 9 }, 0],
    ["no byte count", { payload: "x", payload_bytes: undefined }, 0],
  ])("%s", (_title, change, expected) => {
    expect(truncatedCount(rowsOf(record(change)))).toBe(expected);
  });
});
