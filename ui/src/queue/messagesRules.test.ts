import { describe, expect, it } from "vitest";
import type { TransferResult } from "../data/transfers";
import { decodeMessage } from "./messageRow";
import {
  autoPeekWanted,
  chosenRowsTaken,
  deathCount,
  deathSummary,
  deleteConfirmation,
  digitsOnly,
  fetchConfirmation,
  firstDeath,
  indistinguishableCount,
  parseLocalDateTime,
  payloadText,
  readCount,
  replayConfirmation,
  republishData,
  resultLineParts,
  rowsWriteReason,
  stripDeathHeaders,
  streamStart,
  transferWording,
  writeReason,
} from "./messagesRules";
import type { QueueObject } from "./queueObject";
import { deadLettered, record } from "./test/records";

const death = (queue: string, reason: string, count = 1) => ({ queue, reason, count, exchange: "", "routing-keys": [queue] });

describe("readCount", () => {
  it.each([
    ["", 50],
    ["0", 50],
    ["abc", 50],
    ["7", 7],
    ["900", 500],
    ["500", 500],
    ["2.9", 2],
    ["-5", 1],
    ["0007", 7],
  ])("%j → %d", (text, count) => {
    expect(readCount(text)).toBe(count);
  });

  it("keeps only digits of typed text", () => {
    expect(digitsOnly("1a2-3.4 ")).toBe("1234");
    expect(digitsOnly("abc")).toBe("");
  });
});

describe("writeReason", () => {
  it.each([
    [{ readOnly: true, stream: true, amqp: false }, "This connection is read-only"],
    [{ readOnly: false, stream: true, amqp: false }, "Stream messages stay in the log; republish a copy instead"],
    [{ readOnly: false, stream: false, amqp: false }, "Moving or deleting chosen messages needs AMQP, which is off for this connection"],
    [{ readOnly: false, stream: false, amqp: true }, null],
  ])("%j → %s", (flags, reason) => {
    expect(writeReason(flags)).toBe(reason);
  });

  it.each([
    [null, "peek", false, null],
    [null, "ack", false, "These messages were already taken off the queue"],
    [null, "reject", false, "These messages were already taken off the queue"],
    [null, "peek", true, "A transfer of these messages is running; wait for it or cancel it"],
    ["This connection is read-only", "peek", true, "This connection is read-only"],
    ["This connection is read-only", "ack", false, "These messages were already taken off the queue"],
    ["Stream messages stay in the log; republish a copy instead", "stream", false, "Stream messages stay in the log; republish a copy instead"],
    [null, null, false, "These messages were already taken off the queue"],
  ] as const)("rows: %s, %s, running %s → %s", (reason, mode, running, expected) => {
    expect(rowsWriteReason(reason, mode, running)).toBe(expected);
  });
});

describe("streamStart", () => {
  const now = new Date(2024, 4, 6, 10, 30, 15).getTime();
  it.each([
    ["first", "", { kind: "first" }],
    ["last", "12", { kind: "last" }],
    ["next", "", { kind: "next" }],
    ["offset", "50", { kind: "offset", value: 50 }],
    ["offset", "50.7", { kind: "offset", value: 50 }],
    ["offset", "", { kind: "offset", value: 0 }],
    ["offset", "x", { kind: "offset", value: 0 }],
    ["timestamp", "", { kind: "timestamp", value: Math.floor(now / 1000) }],
    ["timestamp", "yesterday", { kind: "timestamp", value: Math.floor(now / 1000) }],
    ["timestamp", "2024-05-06T09:00", { kind: "timestamp", value: new Date(2024, 4, 6, 9, 0).getTime() / 1000 }],
  ] as const)("%s %j", (kind, value, offset) => {
    expect(streamStart(kind, value, now)).toEqual(offset);
  });

  it("reads local date-times with seconds", () => {
    expect(parseLocalDateTime("2024-05-06T09:00:30")).toBe(new Date(2024, 4, 6, 9, 0, 30).getTime());
    expect(parseLocalDateTime("2024-05-06")).toBeNull();
  });
});

describe("the dead-letter history", () => {
  it("takes the first death from the last entry and sums the counts", () => {
    const row = decodeMessage(deadLettered([death("orders.retry", "expired", 2), death("orders", "rejected", 3)]), 0);
    expect(firstDeath(row)).toEqual({ queue: "orders", reason: "rejected" });
    expect(deathCount(row)).toBe(5);
  });

  it("has no first death and no count without x-death", () => {
    const row = decodeMessage(record(), 0);
    expect(firstDeath(row)).toBeNull();
    expect(deathCount(row)).toBe(0);
  });

  it.each<[string, unknown[][], { queue: string; reason: string } | null]>([
    ["none", [[]], null],
    ["the most common", [[death("a", "rejected")], [death("b", "expired")], [death("b", "expired")]], { queue: "b", reason: "expired" }],
    ["the first seen on a tie", [[death("a", "rejected")], [death("b", "expired")], [death("b", "expired")], [death("a", "rejected")]], { queue: "a", reason: "rejected" }],
    ["by the first death, not the last", [[death("x", "expired"), death("a", "rejected")], [death("a", "rejected")]], { queue: "a", reason: "rejected" }],
    ["reason apart from queue", [[death("a", "rejected")], [death("a", "expired")], [death("a", "expired")]], { queue: "a", reason: "expired" }],
  ])("summary: %s", (_, histories, expected) => {
    const rows = histories.map((deaths, index) => decodeMessage(deaths.length ? deadLettered(deaths) : record(), index));
    expect(deathSummary(rows)).toEqual(expected);
  });
});

describe("stripDeathHeaders", () => {
  it("drops x-death and the first and last death headers only", () => {
    expect(
      stripDeathHeaders({
        "x-death": [],
        "x-first-death-queue": "a",
        "x-first-death-reason": "rejected",
        "x-last-death-exchange": "",
        "x-deathly": 1,
        "x-error": "boom",
        tenant: "eu",
      }),
    ).toEqual({ "x-deathly": 1, "x-error": "boom", tenant: "eu" });
  });
});

describe("payloadText", () => {
  it.each([
    ["JSON, pretty", record({ payload: '{"a":1,"b":[2]}' }), '{\n  "a": 1,\n  "b": [\n    2\n  ]\n}'],
    ["JSON whose numbers would change stays as received", record({ payload: '{"id":12345678901234567890}' }), '{"id":12345678901234567890}'],
    ["text", record({ payload: "plain" }), "plain"],
    ["binary as its base64", record({ payload: "/w==", payload_encoding: "base64" }), "/w=="],
    ["base64 that is text", record({ payload: "aGk=", payload_encoding: "base64" }), "hi"],
  ])("%s", (_, rec, expected) => {
    expect(payloadText(decodeMessage(rec, 0))).toBe(expected);
  });

  it("republishes with the route, the payload and the headers without the dead-letter history", () => {
    const rec = deadLettered([death("orders", "rejected")], { exchange: "shop", routing_key: "orders", payload: '{"id":12345678901234567890}' });
    rec.properties = { ...rec.properties, message_id: "m1", headers: { "x-death": [death("orders", "rejected")], "x-first-death-queue": "orders", tenant: "eu" } };
    expect(republishData(decodeMessage(rec, 0))).toEqual({
      exchange: "shop",
      routingKey: "orders",
      payload: '{"id":12345678901234567890}',
      properties: { message_id: "m1", headers: { tenant: "eu" } },
    });
  });
});

describe("confirmations", () => {
  it.each([
    ["ack", "", "Take 50 messages from orders.dlq?", "Get (ack) removes every message it reads from the queue. Bodies over 50,000 bytes are kept only cut.", "Get and remove"],
    [
      "ack",
      "routing_key = a",
      "Take 50 messages from orders.dlq?",
      "Get (ack) removes every message it reads from the queue. Bodies over 50,000 bytes are kept only cut. The filter only narrows what is shown; every fetched message is affected.",
      "Get and remove",
    ],
    [
      "reject",
      "  ",
      "Reject 50 messages of orders.dlq?",
      "Reject reads messages and rejects them without requeue: they go to the queue's dead-letter exchange, or are dropped when it has none.",
      "Reject",
    ],
  ] as const)("%s with filter %j", (mode, filter, title, message, confirmLabel) => {
    expect(fetchConfirmation(mode, 50, "orders.dlq", filter)).toEqual({ title, message, confirmLabel, guard: "orders.dlq" });
  });

  it.each([
    [1, "Replay this message?", "It is published again where it was first sent (from x-death) on Prod, and taken off q.dlq once the broker confirms. Live consumers will process it.", "Replay message"],
    [2, "Replay 2 messages?", "They are published again where they were first sent (from x-death) on Prod, and taken off q.dlq once the broker confirms. Live consumers will process them.", "Replay 2 messages"],
  ])("replay of %d", (count, title, message, confirmLabel) => {
    expect(replayConfirmation(count, "Prod", "q.dlq")).toEqual({ title, message, confirmLabel });
  });

  it.each([
    [1, 0, "Delete this message?", "The message is taken off q and acknowledged, so the broker forgets it. This cannot be undone.", "Delete message"],
    [3, 0, "Delete 3 messages?", "They are taken off q and acknowledged, so the broker forgets them. This cannot be undone.", "Delete 3 messages"],
    [
      3,
      2,
      "Delete 3 messages?",
      "They are taken off q and acknowledged, so the broker forgets them. This cannot be undone. 2 of the chosen messages can't be told apart from others; the first matching copies in the queue are taken.",
      "Delete 3 messages",
    ],
  ])("delete of %d with %d twins", (count, twins, title, message, confirmLabel) => {
    expect(deleteConfirmation(count, "q", twins)).toEqual({ title, message, confirmLabel, guard: "q" });
  });

  it.each([
    ["replay", 1, "Replayed to origin", "replayed"],
    ["replay", 2, "Replayed 2 messages", "replayed"],
    ["delete", 1, "Message deleted", "deleted"],
    ["delete", 1200, "Deleted 1,200 messages", "deleted"],
  ] as const)("%s of %d is labelled %s", (action, count, label, verb) => {
    expect(transferWording(action, count)).toEqual({ label, verb });
  });
});

describe("indistinguishableCount", () => {
  const rows = [
    record({ fingerprint: "a" }),
    record({ fingerprint: "a" }),
    record({ fingerprint: "b" }),
    record({ fingerprint: "" }),
    record({ fingerprint: "" }),
  ].map(decodeMessage);
  it.each([
    ["a row with a twin that is not chosen", [0], 1],
    ["both twins", [0, 1], 2],
    ["a row of its own", [2], 0],
    ["rows without fingerprints are no twins", [3, 4], 0],
  ])("%s", (_, chosen, expected) => {
    expect(indistinguishableCount(chosen.map((index) => rows[index]), rows)).toBe(expected);
  });
});

describe("chosenRowsTaken", () => {
  const result = (change: Partial<TransferResult>): TransferResult => ({ done: 2, skipped: 0, failed: 0, missing: 0, cancelled: false, ...change });
  it.each([
    ["all done", 2, result({}), true],
    ["all done though cancelled late", 2, result({ cancelled: true }), true],
    ["one missing", 2, result({ done: 1, missing: 1 }), false],
    ["one failed", 2, result({ done: 1, failed: 1 }), false],
    ["twins taken once", 2, result({ done: 1 }), false],
    ["nothing done", 0, result({ done: 0 }), false],
    ["the command failed", 2, null, false],
  ])("%s", (_, chosen, outcome, expected) => {
    expect(chosenRowsTaken(chosen, outcome)).toBe(expected);
  });
});

describe("autoPeekWanted", () => {
  const classic: QueueObject = { type: "classic", messages_ready: 3 };
  const base = { ran: false, hasResult: false, queue: classic, name: "orders.dlq", mode: "peek" as const };
  it.each<[string, Partial<typeof base>, boolean]>([
    ["a classic dead-letter queue", {}, true],
    ["a queue without a type", { queue: { messages_ready: 3 } }, true],
    ["once only", { ran: true }, false],
    ["not over a result", { hasResult: true }, false],
    ["a quorum dead-letter queue", { queue: { type: "quorum", messages_ready: 3 } }, false],
    ["a stream", { queue: { type: "stream", messages_ready: 3 } }, false],
    ["another name", { name: "orders" }, false],
    ["an empty queue", { queue: { type: "classic", messages_ready: 0 } }, false],
    ["Get (ack) mode", { mode: "ack" as never }, false],
  ])("%s", (_, change, expected) => {
    expect(autoPeekWanted({ ...base, ...change })).toBe(expected);
  });
});

describe("resultLineParts", () => {
  it.each([
    [{ visible: 3, fetched: 50, ready: 12, mode: "peek", ms: 33.6 }, { count: "3", of: " of 50 read", rest: ["12 ready", "requeued", "34 ms"] }],
    [{ visible: 50, fetched: 50, ready: 0, mode: "ack", ms: 10 }, { count: "50", of: "", rest: ["0 ready", "acked and removed", "10 ms"] }],
    [{ visible: 1, fetched: 1, ready: 4, mode: "reject", ms: 1 }, { count: "1", of: "", rest: ["4 ready", "rejected", "1 ms"] }],
    [{ visible: 1000, fetched: 1000, ready: null, mode: "stream", ms: 2 }, { count: "1,000", of: "", rest: ["read from the log", "2 ms"] }],
  ] as const)("%j", (input, expected) => {
    expect(resultLineParts(input)).toEqual(expected);
  });
});
