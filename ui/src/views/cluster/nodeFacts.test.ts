import { describe, expect, it } from "vitest";
import {
  diskFact,
  firstNodeToSelect,
  memoryByCategory,
  memoryFact,
  memoryShare,
  nodeAlarms,
  nodeHealth,
  nodeState,
  partitionsText,
  pluginCount,
  usedOfTotal,
  type NodeRow,
} from "./nodeFacts";

const GiB = 1024 ** 3;
const healthy: NodeRow = {
  name: "rabbit@a",
  running: true,
  mem_used: 1 * GiB,
  mem_limit: 4 * GiB,
  disk_free: 50 * GiB,
  disk_free_limit: 1 * GiB,
  fd_used: 10,
  fd_total: 1000,
  sockets_used: 1,
  sockets_total: 900,
  partitions: [],
};

describe("nodeHealth", () => {
  it.each<[string, Partial<NodeRow>, string]>([
    ["a healthy node", {}, "ok"],
    ["a node near its memory limit", { mem_used: 3.6 * GiB }, "warn"],
    ["a node in memory alarm", { mem_alarm: true }, "crit"],
    ["a partitioned node", { partitions: ["rabbit@b"] }, "crit"],
    ["a node that is down", { running: false }, "crit"],
    ["a node low on file descriptors", { fd_used: 950 }, "warn"],
  ])("%s is %s", (_case, change, health) => {
    expect(nodeHealth({ ...healthy, ...change })).toBe(health);
  });
});

describe("node facts", () => {
  it.each([
    [{ running: true }, "running"],
    [{ running: true, being_drained: true }, "draining"],
    [{ running: false, being_drained: true }, "down"],
    [{}, "down"],
  ])("%j is %s", (node, state) => {
    expect(nodeState(node)).toBe(state);
  });

  it.each([
    [{ mem_used: 1.5 * GiB, mem_limit: 4 * GiB }, "1.5 GiB of 4.0 GiB (38%)", 0.375],
    [{ mem_used: 512, mem_limit: 0 }, "512 B of 0 B", 0],
    [{ mem_used: 512 }, null, 0],
    [{}, null, 0],
  ])("memory of %j reads %j and sorts by %d", (node, fact, share) => {
    expect(memoryFact(node)).toBe(fact);
    expect(memoryShare(node)).toBe(share);
  });

  it.each([
    [{ disk_free: 50 * GiB, disk_free_limit: 50_000_000 }, "50.0 GiB (limit 47.7 MiB)"],
    [{ disk_free: 1024 }, "1.0 KiB (limit –)"],
    [{}, null],
  ])("disk of %j reads %j", (node, fact) => {
    expect(diskFact(node)).toBe(fact);
  });

  it.each([
    [12, 1048576, "12 / 1,048,576"],
    [12, undefined, "12 / –"],
    [undefined, 10, null],
  ])("%s used of %s reads %j", (used, total, text) => {
    expect(usedOfTotal(used, total)).toBe(text);
  });

  it.each([
    [healthy, []],
    [{ ...healthy, mem_alarm: true, disk_free_alarm: true }, ["memory", "disk"]],
    [{ ...healthy, partitions: ["rabbit@b"] }, ["partition"]],
    [{ name: "rabbit@c", running: false }, ["down"]],
  ])("alarms of %j are %j", (node, alarms) => {
    expect(nodeAlarms(node)).toEqual(alarms);
  });

  it.each([
    [{ partitions: ["rabbit@b", "rabbit@c"] }, "rabbit@b, rabbit@c"],
    [{ partitions: [] }, null],
    [{}, null],
  ])("partitions of %j read %j", (node, text) => {
    expect(partitionsText(node)).toBe(text);
  });

  it.each([
    [{ enabled_plugins: ["rabbitmq_management", "rabbitmq_shovel"] }, 2],
    [{}, 0],
  ])("plugins of %j: %i", (node, count) => {
    expect(pluginCount(node)).toBe(count);
  });
});

describe("memoryByCategory", () => {
  it("keeps the eight largest numeric categories above 0, largest first", () => {
    const memory = {
      connection_readers: 100,
      queue_procs: 4000,
      binary: 2000,
      code: 30000,
      atom: 1000,
      mnesia: 500,
      plugins: 8000,
      other_proc: 6000,
      allocated_unused: 12000,
      mgmt_db: 300,
      metrics: 0,
      reserved_unallocated: -5,
      total: { erlang: 70000, rss: 80000, allocated: 90000 },
      strategy: "rss",
    };
    const categories = memoryByCategory(memory);
    expect(categories.map((category) => category.name)).toEqual([
      "code",
      "allocated unused",
      "plugins",
      "other proc",
      "queue procs",
      "binary",
      "atom",
      "mnesia",
    ]);
    expect(categories[0].share).toBe(1);
    expect(categories[1]).toEqual({ name: "allocated unused", bytes: 12000, share: 0.4 });
  });

  it.each([undefined, null, "text", [1, 2], {}, { strategy: "rss" }])("is empty for %j", (memory) => {
    expect(memoryByCategory(memory)).toEqual([]);
  });
});

describe("firstNodeToSelect", () => {
  it.each([
    [[healthy, { ...healthy, name: "rabbit@b", mem_alarm: true }], "rabbit@b"],
    [[healthy, { ...healthy, name: "rabbit@b" }], "rabbit@a"],
    [[], null],
  ])("of %j is %j", (nodes, name) => {
    expect(firstNodeToSelect(nodes as NodeRow[])).toBe(name);
  });
});
