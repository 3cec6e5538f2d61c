import { describe, expect, it } from "vitest";
import { firstCount, moveBlock, moveButtonText, moveCount, moveInput, progressShare, type MoveChoice, type MoveState } from "./moveForm";

const choice = (change: Partial<MoveChoice> = {}): MoveChoice => ({
  target: "queue",
  scope: "all",
  firstText: "100",
  destination: "orders",
  exchange: "",
  routingKey: "",
  ...change,
});
const state = (change: Partial<MoveState> = {}): MoveState => ({ readOnly: false, amqp: true, running: false, source: "orders.dlq", ...change });

describe("firstCount", () => {
  it.each<[string, number]>([
    ["100", 100],
    [" 7 ", 7],
    ["2.9", 2],
    ["", 1],
    ["abc", 1],
    ["0", 1],
    ["-5", 1],
    ["0.5", 1],
    ["Infinity", 1],
    ["1e999", 1],
    ["-Infinity", 1],
    ["1e3", 1000],
  ])("%j moves %i", (text, count) => {
    expect(firstCount(text)).toBe(count);
  });
});

describe("moveCount", () => {
  it.each<[Partial<MoveChoice>, number | undefined, number | undefined]>([
    [{ scope: "selected" }, 12, 3],
    [{ scope: "first", firstText: "2.9" }, 12, 2],
    [{ scope: "all" }, 12, 12],
    [{ scope: "all" }, undefined, undefined],
  ])("%j with %s ready", (change, ready, expected) => {
    expect(moveCount(choice(change), 3, ready)).toBe(expected);
  });
});

describe("moveBlock", () => {
  it.each<[string, Partial<MoveChoice>, Partial<MoveState>, string | null]>([
    ["a queue with a destination", {}, {}, null],
    ["a read-only connection", {}, { readOnly: true }, "This connection is read-only."],
    ["a running transfer", {}, { running: true }, "A transfer is running."],
    ["no destination queue", { destination: "" }, {}, "Choose a destination queue."],
    ["AMQP off: all ready to a queue", {}, { amqp: false }, null],
    ["AMQP off: the first N", { scope: "first" }, { amqp: false }, "AMQP is off for this connection."],
    ["AMQP off: a selection", { scope: "selected" }, { amqp: false }, "AMQP is off for this connection."],
    ["AMQP off: an exchange", { target: "exchange", exchange: "x" }, { amqp: false }, "AMQP is off for this connection."],
    ["AMQP off: back to origin", { target: "origin" }, { amqp: false }, "AMQP is off for this connection."],
    ["an exchange without name or key", { target: "exchange" }, {}, "Give an exchange or a routing key."],
    ["a routing key alone: the default exchange", { target: "exchange", routingKey: "orders" }, {}, null],
    ["an exchange alone", { target: "exchange", exchange: "shop" }, {}, null],
    ["the default exchange back to the source", { target: "exchange", routingKey: "orders.dlq" }, {}, "That sends the messages back to orders.dlq"],
    ["another exchange with the source's name", { target: "exchange", exchange: "shop", routingKey: "orders.dlq" }, {}, null],
    ["back to origin", { target: "origin", destination: "" }, {}, null],
  ])("%s", (_title, change, stateChange, expected) => {
    expect(moveBlock(choice(change), state(stateChange))).toBe(expected);
  });
});

describe("moveInput", () => {
  it.each<[Partial<MoveChoice>, object]>([
    [{ scope: "selected" }, { target: { kind: "queue", queue: "orders" }, select: ["a", "b", "c"], limit: null }],
    [{ scope: "first", firstText: "2.9" }, { target: { kind: "queue", queue: "orders" }, select: null, limit: 2 }],
    [{ scope: "first", firstText: "1e999" }, { target: { kind: "queue", queue: "orders" }, select: null, limit: 1 }],
    [{ scope: "all" }, { target: { kind: "queue", queue: "orders" }, select: null, limit: null }],
    [{ target: "exchange", routingKey: "rk" }, { target: { kind: "exchange", exchange: "", routingKey: "rk" }, select: null, limit: null }],
    [{ target: "origin" }, { target: { kind: "origin" }, select: null, limit: null }],
  ])("%j", (change, expected) => {
    const input = moveInput("/", "orders.dlq", choice(change), ["a", "b", "c"]);
    expect(input).toEqual({ vhost: "/", queue: "orders.dlq", ...expected });
    expect(Object.keys(input)).toEqual(["vhost", "queue", "target", "select", "limit"]);
  });
});

describe("texts", () => {
  it.each<[MoveChoice["target"], number | undefined, string]>([
    ["queue", 3, "Move 3 messages"],
    ["queue", 1, "Move 1 message"],
    ["exchange", undefined, "Move all messages"],
    ["origin", 1200, "Replay 1,200 messages"],
  ])("%s %s", (target, count, text) => {
    expect(moveButtonText(target, count)).toBe(text);
  });

  it.each<[number, number, number]>([
    [0, 0, 0],
    [5, 0, 0],
    [1, 4, 0.25],
    [9, 4, 1],
  ])("a bar of %i of %i fills %f", (done, total, share) => {
    expect(progressShare(done, total)).toBe(share);
  });
});
