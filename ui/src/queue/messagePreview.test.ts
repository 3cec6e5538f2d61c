import { describe, expect, it } from "vitest";
import { decodeMessage } from "./messageRow";
import { messagePreview } from "./messagePreview";
import { record } from "./test/records";

describe("messagePreview", () => {
  it.each<[string, Record<string, unknown>, string]>([
    ["text as it is", { payload: "hello\nworld" }, "hello\nworld"],
    ["JSON compacted", { payload: '{ "a" : [ 1, 2 ] }' }, '{"a":[1,2]}'],
    ["JSON whose numbers would change, as received", { payload: '{ "id": 9007199254740993 }' }, '{ "id": 9007199254740993 }'],
    ["binary as its size", { payload: "AP8A", payload_encoding: "base64" }, "<3 bytes binary>"],
    ["base64 that doesn't decode", { payload: "%%%", payload_encoding: "base64" }, "<0 bytes binary>"],
    ["240 characters stay whole", { payload: "x".repeat(240) }, "x".repeat(240)],
    ["longer ones are cut", { payload: "y".repeat(241) }, `${"y".repeat(240)}…`],
  ])("%s", (_title, change, expected) => {
    expect(messagePreview(decodeMessage(record(change), 0))).toBe(expected);
  });

  it("writes deep JSON as received, cut", () => {
    const text = `${"[".repeat(50_000)}${"]".repeat(50_000)}`;
    expect(messagePreview(decodeMessage(record({ payload: text }), 0))).toBe(`${"[".repeat(240)}…`);
  });
});
