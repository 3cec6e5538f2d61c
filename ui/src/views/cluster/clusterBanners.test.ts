import { describe, expect, it } from "vitest";
import type { Problem } from "../../problems";
import { deadLetterBanner, nodeBannerText, nodeProblemsOf, queuesWithoutConsumers } from "./clusterBanners";

describe("deadLetterBanner", () => {
  const dlq = (name: string, ready: number, extra = {}) => ({ name, vhost: "shop", messages_ready: ready, ...extra });

  it("names the first three of four and sums their ready messages", () => {
    const banner = deadLetterBanner([dlq("a.dlq", 1), dlq("b.dlq", 2), dlq("c.dead-letter", 3), dlq("d_dlq", 1000)]);
    expect(banner).toEqual({
      summary: "1,006 messages in 4 dead-letter queues.",
      names: "a.dlq, b.dlq, c.dead-letter, ...",
      first: { vhost: "shop", name: "a.dlq" },
    });
  });

  it.each([
    [[dlq("orders.dlq", 5)], "5 messages in 1 dead-letter queue.", "orders.dlq"],
    [[dlq("a.dlq", 1), dlq("b.dlq", 1), dlq("c.dlq", 1)], "3 messages in 3 dead-letter queues.", "a.dlq, b.dlq, c.dlq"],
    [[dlq("a.dlq", 1), dlq("empty.dlq", 0), dlq("orders", 50), dlq("s.dlq", 9, { type: "stream" })], "1 messages in 1 dead-letter queue.", "a.dlq"],
  ])("for %j reads %j naming %j", (queues, summary, names) => {
    expect(deadLetterBanner(queues)).toMatchObject({ summary, names });
  });

  it.each([[[]], [[dlq("a.dlq", 0)]], [[dlq("orders", 9)]], [[dlq("s.dlq", 5, { type: "stream" })]]])("is none for %j", (queues) => {
    expect(deadLetterBanner(queues)).toBeNull();
  });
});

describe("node banners", () => {
  const problem = (kind: "nodes" | "overview"): Problem => ({
    id: kind,
    severity: "crit",
    title: "Memory alarm",
    detail: "Publishers are blocked on the whole cluster",
    object: "rabbit@a",
    target: kind === "nodes" ? { kind, focus: "rabbit@a" } : { kind },
  });

  it("reads the title and the detail after the node's name", () => {
    expect(nodeBannerText(problem("nodes"))).toBe(" · Memory alarm. Publishers are blocked on the whole cluster.");
  });

  it("keeps only the problems that open the nodes tab", () => {
    expect(nodeProblemsOf([problem("nodes"), problem("overview")]).map((entry) => entry.id)).toEqual(["nodes"]);
  });
});

it.each([
  [[{ messages_ready: 5, consumers: 0 }, { messages_ready: 5, consumers: 1 }, { messages_ready: 0, consumers: 0 }], 1],
  [[{ messages_ready: 5, type: "stream" }, { messages_ready: 3 }], 1],
  [[], 0],
])("counts the queues holding messages without consumers in %j: %i", (queues, count) => {
  expect(queuesWithoutConsumers(queues)).toBe(count);
});
