import { describe, expect, it } from "vitest";
import { endText, mergeShovels, protocolText, shovelMatches, type ShovelDefinition, type ShovelStatus } from "./shovelRows";

const running: ShovelStatus = { name: "move", vhost: "/", type: "dynamic", state: "running", src_queue: "a", dest_exchange: "x" };
const fixed: ShovelStatus = { name: "static-one", vhost: "/", type: "static", state: "running" };
const moveDef: ShovelDefinition = { vhost: "/", name: "move", value: { "src-queue": "a", "dest-queue": "b" } };
const idleDef: ShovelDefinition = { vhost: "ops", name: "idle", value: { "src-exchange": "in", "dest-queue": "out" } };
const otherVhostDef: ShovelDefinition = { vhost: "ops", name: "move", value: { "src-queue": "q" } };

describe("mergeShovels", () => {
  it("keeps the broker's order, attaches definitions by vhost and name, and adds the ones not running", () => {
    const rows = mergeShovels({ statuses: [running, fixed], definitions: [idleDef, moveDef, otherVhostDef] });
    expect(rows.map((row) => [row.name, row.vhost, row.state, row.type, row.def?.vhost ?? null, row.status !== undefined])).toEqual([
      ["move", "/", "running", "dynamic", "/", true],
      ["static-one", "/", "running", "static", null, true],
      ["idle", "ops", "not running", "dynamic", "ops", false],
      ["move", "ops", "not running", "dynamic", "ops", false],
    ]);
    expect(new Set(rows.map((row) => row.key)).size).toBe(4);
  });

  it("gives no rows for nothing", () => {
    expect(mergeShovels({ statuses: [], definitions: [] })).toEqual([]);
  });
});

describe("end and protocol texts", () => {
  it.each<[string, Parameters<typeof endText>[0], "src" | "dest", string]>([
    ["the status's queue first", { status: running, def: { ...moveDef, value: { "src-queue": "stale" } } }, "src", "queue a"],
    ["the status's exchange", { status: running }, "dest", "exchange x"],
    ["the definition's exchange", { def: idleDef }, "src", "exchange in"],
    ["the definition's queue", { def: idleDef }, "dest", "queue out"],
    ["nothing known", { status: fixed }, "src", "–"],
  ])("%s", (_case, row, end, text) => {
    expect(endText(row, end)).toBe(text);
  });

  it.each<[Parameters<typeof protocolText>[0], string]>([
    [{ status: fixed }, "amqp091"],
    [{ status: { ...fixed, src_protocol: "amqp10", dest_protocol: "amqp10" } }, "amqp10"],
    [{ def: { ...idleDef, value: { "src-protocol": "amqp091", "dest-protocol": "amqp10" } } }, "amqp091 → amqp10"],
  ])("protocol of %j is %j", (row, text) => {
    expect(protocolText(row)).toBe(text);
  });
});

describe("shovelMatches", () => {
  const [row] = mergeShovels({ statuses: [], definitions: [idleDef] });
  it.each<[string, boolean]>([
    ["IDLE", true],
    ["ops", true],
    ["not run", true],
    ["move", false],
  ])("%j keeps it: %s", (filter, kept) => {
    expect(shovelMatches(row, filter)).toBe(kept);
  });
});
