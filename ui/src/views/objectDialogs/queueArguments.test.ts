import { describe, expect, it } from "vitest";
import {
  createQueueBody,
  looseValue,
  newArgumentRow,
  offeredArguments,
  parseArgumentRows,
  parseArgumentValue,
  rowsForType,
  type QueueArgumentRow,
} from "./queueArguments";

const row = (key: string, value = "", id = 0): QueueArgumentRow => ({ id, key, value });

describe("parseArgumentValue", () => {
  it.each<[string, string, unknown]>([
    ["x-message-ttl", " 60000 ", 60000],
    ["x-single-active-consumer", "true", true],
    ["x-single-active-consumer", " false ", false],
    ["x-single-active-consumer", "anything", true],
    ["x-overflow", " reject-publish ", "reject-publish"],
    ["x-max-age", "7D", "7D"],
    // Outside the catalog: loose values.
    ["x-custom", "007", 7],
    ["x-custom", " true ", true],
    ["x-custom", "false", false],
    ["x-custom", "1.5", 1.5],
    ["x-custom", "-3", -3],
    ["x-custom", " text ", " text "],
    ["x-custom", "1e3", "1e3"],
    ["x-custom", "", ""],
  ])("%s %j is %j", (key, value, expected) => {
    expect(parseArgumentValue({ key, value })).toEqual({ ok: true, value: expected });
  });

  it.each([
    ["x-message-ttl", "1.5", "x-message-ttl takes a whole number"],
    ["x-max-length", "", "x-max-length takes a whole number"],
    ["x-max-length", "-1", "x-max-length takes a whole number"],
    ["x-dead-letter-exchange", "  ", "x-dead-letter-exchange needs a value"],
  ])("%s %j fails: %s", (key, value, error) => {
    expect(parseArgumentValue({ key, value })).toEqual({ ok: false, error });
  });

  it("reads loose values", () => {
    expect(looseValue("  ")).toBe("  ");
  });
});

describe("argument rows", () => {
  it("starts catalog rows at their default", () => {
    expect(newArgumentRow("x-single-active-consumer").value).toBe("true");
    expect(newArgumentRow("x-overflow").value).toBe("drop-head");
    expect(newArgumentRow("x-message-ttl").value).toBe("");
    expect(newArgumentRow().key).toBe("");
    expect(newArgumentRow().id).not.toBe(newArgumentRow().id);
  });

  it.each([
    ["stream", [], ["x-max-length", "x-max-length-bytes", "x-max-age", "x-initial-cluster-size"]],
    ["classic", [row("x-message-ttl")], ["x-expires", "x-max-length", "x-max-length-bytes", "x-overflow", "x-dead-letter-exchange", "x-dead-letter-routing-key", "x-single-active-consumer"]],
    ["quorum", [row("x-delivery-limit"), row("x-overflow")], ["x-message-ttl", "x-max-length", "x-max-length-bytes", "x-dead-letter-exchange", "x-dead-letter-routing-key", "x-single-active-consumer", "x-initial-cluster-size"]],
  ] as const)("offers for %s", (type, rows, keys) => {
    expect(offeredArguments(type, rows).map((entry) => entry.key)).toEqual(keys);
  });

  it("drops catalog rows the new type doesn't offer and keeps others", () => {
    const rows = [row("x-delivery-limit", "5", 1), row("x-custom", "1", 2), row("x-message-ttl", "5", 3)];
    expect(rowsForType(rows, "classic").map((entry) => entry.id)).toEqual([2, 3]);
    expect(rowsForType(rows, "stream").map((entry) => entry.id)).toEqual([2]);
  });

  it("parses rows under trimmed keys, skipping blank ones, stopping at the first failure", () => {
    expect(parseArgumentRows([row(" x-message-ttl ", "100"), row("  ", "x"), row("x-custom", "007")])).toEqual({
      ok: true,
      arguments: { "x-message-ttl": 100, "x-custom": 7 },
    });
    expect(parseArgumentRows([row("x-max-length", "x"), row("x-expires", "y")])).toEqual({
      ok: false,
      error: "x-max-length takes a whole number",
    });
  });
});

describe("createQueueBody", () => {
  it.each<["quorum" | "classic" | "stream", boolean, boolean, Record<string, unknown>, unknown]>([
    ["stream", false, true, {}, { durable: true, auto_delete: false, arguments: { "x-queue-type": "stream" } }],
    ["quorum", false, true, { "x-delivery-limit": 5 }, { durable: true, auto_delete: false, arguments: { "x-queue-type": "quorum", "x-delivery-limit": 5 } }],
    ["classic", false, true, {}, { durable: false, auto_delete: true, arguments: { "x-queue-type": "classic" } }],
    ["classic", true, false, { "x-queue-type": "quorum" }, { durable: true, auto_delete: false, arguments: { "x-queue-type": "quorum" } }],
  ])("%s durable %s auto-delete %s", (type, durable, autoDelete, args, body) => {
    expect(createQueueBody(type, durable, autoDelete, args)).toEqual(body);
  });
});
