import { describe, expect, it } from "vitest";
import { queueBanners, type QueueBanner } from "./queueBanners";
import type { QueueObject } from "./queueObject";

const rates = (publish: number, deliver: number) => ({
  message_stats: { publish_details: { rate: publish }, deliver_get_details: { rate: deliver } },
});

const line = (banner: QueueBanner) => `${banner.bold}${banner.text}`;

describe("queueBanners", () => {
  it("says a queue in another state may not work", () => {
    const [banner] = queueBanners({ state: "down" }, false, null);
    expect(banner).toMatchObject({ key: "state", tone: "crit" });
    expect(line(banner)).toBe("Queue down. It may not accept or deliver messages until it recovers.");
  });

  it.each<[string, QueueObject, string]>([
    [
      "two of three quorum members down",
      { type: "quorum", consumers: 1, members: ["rabbit@a", "rabbit@b", "rabbit@c"], online: ["rabbit@a"] },
      "2 of 3 members down. rabbit@b, rabbit@c. Without a majority the queue can't accept messages.",
    ],
    ["one of three", { type: "quorum", consumers: 1, members: ["rabbit@a", "rabbit@b", "rabbit@c"], online: ["rabbit@a", "rabbit@c"] }, "1 of 3 members down. rabbit@b."],
    ["one of two quorum members", { type: "quorum", consumers: 1, members: ["a", "b"], online: ["b"] }, "1 of 2 members down. a. Without a majority the queue can't accept messages."],
    ["a stream's replicas", { type: "stream", members: ["a", "b", "c"], online: ["a"] }, "2 of 3 members down. b, c."],
  ])("members: %s", (_, queue, expected) => {
    const banner = queueBanners(queue, false, null).find((entry) => entry.key === "members");
    expect(banner?.tone).toBe("crit");
    expect(line(banner!)).toBe(expected);
  });

  it.each<[string, QueueObject, string | null]>([
    ["no consumers", { consumers: 0, messages_ready: 1234 }, "No consumers. 1,234 messages are waiting."],
    ["no consumers, more arriving", { consumers: 0, messages_ready: 5, ...rates(2.5, 0) }, "No consumers. 5 messages are waiting, 2.5/s more arriving."],
    [
      "publishing outpaces delivery",
      { consumers: 5, messages_ready: 500, consumer_utilisation: 0.8, ...rates(120, 90) },
      "Publishing outpaces delivery. 120/s in, 90/s out, 5 consumers at 80% utilisation; about 108k more messages per hour.",
    ],
    ["outpacing without utilisation", { consumers: 5, messages_ready: 500, ...rates(120, 90) }, "Publishing outpaces delivery. 120/s in, 90/s out, 5 consumers; about 108k more messages per hour."],
    ["100 ready is not yet outpaced", { consumers: 5, messages_ready: 100, ...rates(120, 90) }, null],
    ["delivery within 1.2 times", { consumers: 5, messages_ready: 500, ...rates(108, 90) }, null],
    ["deliver alone when deliver + get is missing", { consumers: 1, messages_ready: 500, message_stats: { publish_details: { rate: 10 }, deliver_details: { rate: 9 } } }, null],
    ["nothing ready", { consumers: 0, messages_ready: 0 }, null],
    ["a stream", { type: "stream", consumers: 0, messages_ready: 50 }, null],
  ])("consumers: %s", (_, queue, expected) => {
    const banner = queueBanners(queue, false, null).find((entry) => entry.key === "no-consumers" || entry.key === "outpacing");
    expect(banner ? line(banner) : null).toBe(expected);
    if (banner?.key === "outpacing") expect(banner.action).toBe("consumers");
  });

  it("leaves consumers alone in dead-letter mode and offers Replay all…", () => {
    const banners = queueBanners({ consumers: 0, messages_ready: 12 }, true, null);
    expect(banners.map((banner) => banner.key)).toEqual(["dead-letters"]);
    expect(banners[0]).toMatchObject({ tone: "warn", action: "replay-all" });
    expect(line(banners[0])).toBe("12 dead-lettered messages. Peek them to see where they died and why, then replay or move them.");
  });

  it("names where most dead letters came from", () => {
    const [banner] = queueBanners({ messages_ready: 2 }, true, { queue: "orders", reason: "rejected" });
    expect(line(banner)).toBe("2 dead-lettered messages. Most came from orders, reason rejected.");
  });

  it("has no dead-letter banner for an empty dead-letter queue", () => {
    expect(queueBanners({ messages_ready: 0, consumers: 0 }, true, null)).toEqual([]);
  });

  it.each<[string, QueueObject, string | null]>([
    ["the argument, dropping the head", { consumers: 1, messages: 1000, arguments: { "x-max-length": 1000 } }, "At max length. 1,000 of 1,000 messages; the oldest are dropped (or dead-lettered) as new ones arrive."],
    [
      "the policy's limit and overflow",
      { consumers: 1, messages: 12, effective_policy_definition: { "max-length": 10, overflow: "reject-publish" } },
      "At max length. 12 of 10 messages; overflow is reject-publish.",
    ],
    ["the argument before the policy", { consumers: 1, messages: 12, arguments: { "x-max-length": 20 }, effective_policy_definition: { "max-length": 10 } }, null],
    ["below the limit", { consumers: 1, messages: 9, arguments: { "x-max-length": 10 } }, null],
    ["a limit that is not a number", { consumers: 1, messages: 9, arguments: { "x-max-length": "5" } }, null],
  ])("max length: %s", (_, queue, expected) => {
    const banner = queueBanners(queue, false, null).find((entry) => entry.key === "max-length");
    expect(banner ? line(banner) : null).toBe(expected);
  });

  it("keeps the order state, members, consumers, max length", () => {
    const queue: QueueObject = { state: "stopped", members: ["a", "b"], online: ["a"], consumers: 0, messages_ready: 3, messages: 3, arguments: { "x-max-length": 3 } };
    expect(queueBanners(queue, false, null).map((banner) => banner.key)).toEqual(["state", "members", "no-consumers", "max-length"]);
  });
});
