import { describe, expect, it } from "vitest";
import {
  buildProperties,
  digitsOnly,
  exchangeChoices,
  failureToast,
  headerRowsFrom,
  headersFromRows,
  isBase64,
  jsonState,
  outcomeToast,
  payloadError,
  priorityError,
  progressText,
  propertiesCount,
  propertyFieldsFrom,
  repetitions,
  withHeaderType,
  type HeaderRow,
  type HeaderType,
} from "./publishForm";

const row = (key: string, type: HeaderType, value: string, id = 1): HeaderRow => ({ id, key, type, value });

describe("headersFromRows", () => {
  it.each<[string, HeaderRow[], Record<string, unknown>, string | null]>([
    ["no rows", [], {}, null],
    ["texts as typed, keys untrimmed", [row(" region", "string", " eu ")], { " region": " eu " }, null],
    ["a blank key is skipped", [row("  ", "number", "x")], {}, null],
    ["numbers", [row("n", "number", "1e3"), row("m", "number", " 2.5 ")], { n: 1000, m: 2.5 }, null],
    ["booleans", [row("a", "boolean", "true"), row("b", "boolean", "false")], { a: true, b: false }, null],
    ["a blank number", [row("n", "number", " ")], {}, 'Header "n" is not a number'],
    ["a bad number", [row("n", "number", "1x")], {}, 'Header "n" is not a number'],
    [
      "the first bad number names the error",
      [row("first", "number", ""), row("second", "number", "x")],
      {},
      'Header "first" is not a number',
    ],
  ])("%s", (_title, rows, headers, error) => {
    expect(headersFromRows(rows)).toEqual({ headers, error });
  });
});

describe("header rows", () => {
  it("makes rows from given headers with their types and texts", () => {
    const rows = headerRowsFrom({ n: 3, b: false, s: "x", o: { a: 1 }, l: [1], z: null });
    expect(rows.map(({ key, type, value }) => [key, type, value])).toEqual([
      ["n", "number", "3"],
      ["b", "boolean", "false"],
      ["s", "string", "x"],
      ["o", "string", '{"a":1}'],
      ["l", "string", "[1]"],
      ["z", "string", "null"],
    ]);
    expect(new Set(rows.map((entry) => entry.id)).size).toBe(rows.length);
  });

  it.each<[HeaderType, string, HeaderType, string]>([
    ["string", "abc", "boolean", "true"],
    ["boolean", "false", "string", ""],
    ["boolean", "false", "number", ""],
    ["string", "12", "number", "12"],
    ["number", "12", "string", "12"],
  ])("%s %j changed to %s holds %j", (from, value, to, expected) => {
    expect(withHeaderType(row("k", from, value), to).value).toBe(expected);
  });
});

describe("checks", () => {
  it.each([
    ["", null],
    ["0", null],
    ["9", null],
    ["255", null],
    ["256", "Priority is a number"],
    ["300", "Priority is a number"],
    ["1x", "Priority is a number"],
    ["1000", "Priority is a number"],
    [" 5", "Priority is a number"],
    ["-1", "Priority is a number"],
  ])("priority %j: %s", (priority, error) => {
    expect(priorityError(priority)).toBe(error);
  });

  it.each<["string" | "base64", string, string | null]>([
    ["base64", "aGVsbG8=", null],
    ["base64", "aGVs\nbG8=", null],
    ["base64", "  ", null],
    ["base64", "not base64!", "Payload is not valid base64"],
    ["base64", "aGVsbG8", "Payload is not valid base64"],
    ["string", "not base64!", null],
  ])("%s payload %j: %s", (encoding, payload, error) => {
    expect(payloadError(encoding, payload)).toBe(error);
  });

  it("keeps base64 strict", () => {
    expect(isBase64("QQ==")).toBe(true);
    expect(isBase64("Q===")).toBe(false);
  });

  it.each<["string" | "base64", string, string | null]>([
    ["string", '{"a":1}', "valid"],
    ["string", "{a:1}", "invalid"],
    ["string", "  ", null],
    ["base64", "{a:1}", null],
  ])("json state of %s %j", (encoding, payload, state) => {
    expect(jsonState(encoding, payload)).toBe(state);
  });
});

describe("repetitions and typed digits", () => {
  it.each([
    ["1", 1],
    ["", 1],
    ["0", 1],
    ["7", 7],
    ["1000", 1000],
    ["5000", 1000],
    ["x", 1],
  ])("times %j publishes %i", (times, count) => {
    expect(repetitions(times)).toBe(count);
  });

  it.each([
    ["12a3", Infinity, "123"],
    ["50000", 4, "5000"],
    ["-5", 4, "5"],
  ])("%j keeps %j", (text, limit, kept) => {
    expect(digitsOnly(text, limit)).toBe(kept);
  });
});

describe("properties", () => {
  const blank = propertyFieldsFrom(undefined);

  it("starts as JSON, persistent, nothing else", () => {
    expect(blank).toMatchObject({ contentType: "application/json", deliveryMode: "2", priority: "", timestamp: false });
    expect(propertiesCount(blank)).toBe(2);
  });

  it("reads a message's properties back", () => {
    const fields = propertyFieldsFrom({ content_type: "text/plain", delivery_mode: 1, priority: 4, message_id: "m", timestamp: 1 });
    expect(fields).toMatchObject({ contentType: "text/plain", deliveryMode: "1", priority: "4", messageId: "m", timestamp: true });
    expect(propertiesCount(fields)).toBe(5);
  });

  it("builds what goes with every repetition", () => {
    const fields = { ...blank, contentType: " text/plain ", priority: "7", correlationId: "c", expiration: "60000", timestamp: true };
    expect(buildProperties(fields, { region: "eu" }, 1_700_000_000_999)).toEqual({
      delivery_mode: 2,
      content_type: "text/plain",
      headers: { region: "eu" },
      priority: 7,
      correlation_id: "c",
      expiration: "60000",
      timestamp: 1_700_000_000,
    });
  });

  it("leaves out what is empty, the delivery mode always there", () => {
    expect(buildProperties({ ...blank, contentType: " ", deliveryMode: "1" }, {}, 0)).toEqual({ delivery_mode: 1 });
  });
});

describe("outcome texts", () => {
  it.each([
    [{ count: 1, published: 1, routed: 1, predicted: 1 }, "success", "Message published, routed to 1 queue"],
    [{ count: 10, published: 10, routed: 10, predicted: 2 }, "success", "10 messages published, routed to 2 queues"],
    [{ count: 1, published: 1, routed: 1, predicted: 0 }, "success", "Message published, routed"],
    [{ count: 3, published: 3, routed: 2, predicted: 1 }, "warning", "3 messages published, but only 2 were routed to a queue"],
    [{ count: 1, published: 1, routed: 0, predicted: 0 }, "warning", "Message published, but it was not routed to a queue"],
  ])("%j", (outcome, tone, text) => {
    expect(outcomeToast(outcome)).toEqual({ tone, text });
  });

  it.each([
    [0, 1, "Publish failed: boom"],
    [2, 5, "Published 2 of 5, then failed: boom"],
  ])("failure after %i of %i", (published, count, text) => {
    expect(failureToast(published, count, "boom")).toEqual({ tone: "error", text });
  });

  it.each([
    [1, 1, "Publishing"],
    [2, 5, "Publishing 2 of 5"],
  ])("progress %i of %i", (index, count, text) => {
    expect(progressText(index, count)).toBe(text);
  });
});

describe("exchangeChoices", () => {
  it("offers named, non-internal exchanges, amq. ones last, and keeps the current one", () => {
    const exchanges = [
      { name: "" },
      { name: "amq.topic" },
      { name: "orders" },
      { name: "hidden", internal: true },
      { name: "Billing" },
      { name: "amq.direct" },
    ];
    expect(exchangeChoices(exchanges, "gone")).toEqual(["Billing", "gone", "orders", "amq.direct", "amq.topic"]);
    expect(exchangeChoices(exchanges, "")).toEqual(["Billing", "orders", "amq.direct", "amq.topic"]);
  });
});
