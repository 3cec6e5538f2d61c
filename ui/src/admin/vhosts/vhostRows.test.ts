import { describe, expect, it } from "vitest";
import { buildVhostRows, clusterStateLook, queueCountsKey, vhostDescription, vhostMatches, vhostQueueType, type BrokerVhost } from "./vhostRows";

describe("buildVhostRows", () => {
  const rows = buildVhostRows({
    vhosts: [
      { name: "/", tags: "a, b", default_queue_type: "undefined" },
      { name: "billing", metadata: { tags: ["m"], description: "Bills" }, default_queue_type: "quorum" },
      { name: "empty" },
    ],
    permissions: [
      { user: "u1", vhost: "billing", configure: ".*", write: ".*", read: ".*" },
      { user: "u2", vhost: "/", configure: "", write: "", read: "" },
    ],
    vhostLimits: [{ vhost: "billing", value: { "max-queues": 10 } }],
  });

  it.each<[number, string[], string, string[], Record<string, number>]>([
    [0, ["a", "b"], "classic", ["u2"], {}],
    [1, ["m"], "quorum", ["u1"], { "max-queues": 10 }],
    [2, [], "classic", [], {}],
  ])("row %i reads its tags, queue type, permissions and limits", (index, tags, queueType, users, limits) => {
    const row = rows[index];
    expect(row.tags).toEqual(tags);
    expect(row.queueType).toBe(queueType);
    expect(row.perms.map((entry) => entry.user)).toEqual(users);
    expect(row.limits).toEqual(limits);
  });

  it.each<[string, boolean]>([
    ["", true],
    ["BILL", true],
    ["bills", true],
    ["nothing", false],
  ])("filter %j keeps billing: %s", (filter, kept) => {
    expect(vhostMatches(rows[1], filter)).toBe(kept);
  });
});

describe("the vhosts' cells", () => {
  it.each<[BrokerVhost["default_queue_type"], string]>([
    [undefined, "classic"],
    ["undefined", "classic"],
    ["", "classic"],
    ["stream", "stream"],
  ])("queue type %j reads %j", (type, shown) => {
    expect(vhostQueueType({ default_queue_type: type })).toBe(shown);
  });

  it.each<[BrokerVhost, string]>([
    [{ name: "a", description: "own", metadata: { description: "meta" } }, "own"],
    [{ name: "a", metadata: { description: "meta" } }, "meta"],
    [{ name: "a" }, ""],
  ])("description of %j", (vhost, text) => {
    expect(vhostDescription(vhost)).toBe(text);
  });

  it.each<[Record<string, string> | undefined, string, string]>([
    [undefined, "idle", "–"],
    [{}, "idle", "–"],
    [{ a: "running", b: "running" }, "ok", "running 2/2"],
    [{ a: "running", b: "running", c: "running", d: "stopped" }, "warn", "3/4 running"],
    [{ a: "nodedown" }, "warn", "0/1 running"],
  ])("cluster state %j", (state, tone, text) => {
    expect(clusterStateLook(state)).toEqual({ tone, text });
  });

  it("keys the queue counts by the vhost names, none without vhosts", () => {
    expect(queueCountsKey("c1", ["/", "b"])).toBe("c1:admin:vhost-queue-counts:/\u0000b");
    expect(queueCountsKey("c1", [])).toBeNull();
  });
});
