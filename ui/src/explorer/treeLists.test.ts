import { describe, expect, it } from "vitest";
import { exchangeGroup, queueGroups, queueRowCount, queueRowTone } from "./treeLists";

const page = (items: Record<string, unknown>[], filtered = items.length) => ({ items, filtered_count: filtered, item_count: items.length, page: 1, page_size: 500 });
const queuesNamed = (count: number, fields: Record<string, unknown> = {}) =>
  Array.from({ length: count }, (_, i) => ({ name: `q${i}`, type: "classic", ...fields }));

describe("queueGroups", () => {
  it("splits one answer into queues and streams", () => {
    const { queues, streams } = queueGroups(page([{ name: "a", type: "quorum" }, { name: "s", type: "stream" }, { name: "b" }]));
    expect(queues.items.map((q) => q.name)).toEqual(["a", "b"]);
    expect(streams.items.map((q) => q.name)).toEqual(["s"]);
    expect([queues.countText, queues.note, streams.countText, streams.note]).toEqual(["2", null, "1", null]);
  });

  it.each([
    [500, "500", null, null],
    [501, "500+", "First 500 of 501; open the list for all", "Streams among the first 500 queues; open the list for all"],
    [1200, "500+", "First 500 of 1,200; open the list for all", "Streams among the first 500 queues; open the list for all"],
  ])("with %i queues on the server the Queues group reads %j", (filtered, count, note, streamNote) => {
    const { queues, streams } = queueGroups(page(queuesNamed(Math.min(filtered, 500)), filtered));
    expect([queues.countText, queues.note, streams.note]).toEqual([count, note, streamNote]);
  });

  it("reads an unpaged list, and no answer, without a cut", () => {
    expect(queueGroups([{ name: "a" }]).queues).toEqual({ items: [{ name: "a" }], countText: "1", note: null });
    expect(queueGroups(undefined).queues.countText).toBe("0");
  });
});

describe("exchangeGroup", () => {
  it("leaves out the default and amq. exchanges", () => {
    const group = exchangeGroup(page([{ name: "" }, { name: "amq.direct" }, { name: "amq.topic" }]));
    expect(group).toEqual({ items: [], countText: "0", note: null });
  });

  it("applies the 500+ rule to the server's count", () => {
    const group = exchangeGroup(page(queuesNamed(500), 650));
    expect([group.countText, group.note]).toEqual(["500+", "First 500 of 650; open the list for all"]);
  });
});

describe("queue rows", () => {
  it.each([
    [{ type: "stream", messages: 7, messages_ready: 0 }, 7],
    [{ type: "classic", messages: 7, messages_ready: 3 }, 3],
    [{ type: "classic", messages: 7 }, 7],
    [{ type: "classic", messages: "7" }, null],
  ])("%j counts %j", (queue, expected) => {
    expect(queueRowCount({ name: "q", ...queue })).toBe(expected);
  });

  it.each([
    [{ messages_ready: 1000, consumers: 0 }, "crit"],
    [{ messages_ready: 100, consumers: 0 }, "warn"],
    [{ messages_ready: 10, consumers: 0 }, null],
  ])("%j is toned %j", (queue, expected) => {
    expect(queueRowTone({ name: "q", vhost: "/", ...queue })).toBe(expected);
  });
});
