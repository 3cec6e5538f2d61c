import { describe, expect, it } from "vitest";
import type { QueueObject } from "./queueObject";
import { queueTiles, type QueueTile } from "./queueTiles";

const byLabel = (tiles: QueueTile[]) => Object.fromEntries(tiles.map((tile) => [tile.label, tile]));

describe("queueTiles of a queue", () => {
  const queue: QueueObject = {
    type: "quorum",
    members: ["rabbit@a", "rabbit@b", "rabbit@c"],
    messages: 1500,
    messages_ready: 1200,
    messages_unacknowledged: 300,
    message_bytes: 2048,
    memory: 3 * 1024 * 1024,
    consumers: 2,
    consumer_utilisation: 0.456,
    consumer_details: [{ prefetch_count: 250 }],
    message_stats: { publish_details: { rate: 7.5 }, deliver_get_details: { rate: 3 }, ack_details: { rate: 2 } },
  };

  it("shows depth, rates, consumers and memory", () => {
    const tiles = queueTiles(queue, "ok", false, null);
    expect(tiles.map((tile) => [tile.label, tile.value, tile.detail])).toEqual([
      ["Ready", "1,200", "waiting for delivery"],
      ["Unacked", "300", "delivered, not acked"],
      ["Total", "1,500", "2.0 KiB"],
      ["Incoming", "7.5/s", "publish"],
      ["Delivered", "3/s", "deliver + get · ack 2/s"],
      ["Consumers", "2", "prefetch 250"],
      ["Utilisation", "46%", "consumer capacity"],
      ["Memory", "3.0 MiB", "3 replicas"],
    ]);
    expect(byLabel(tiles).Consumers.opensConsumers).toBe(true);
  });

  it.each<[string, QueueObject, "ok" | "crit", boolean, string | undefined, string | undefined]>([
    ["crit status colours Ready", { consumers: 0, messages_ready: 4 }, "crit", false, "crit", "crit"],
    ["dead-letter mode leaves Consumers plain", { consumers: 0, messages_ready: 4 }, "ok", true, undefined, undefined],
    ["nothing ready", { consumers: 0, messages_ready: 0 }, "ok", false, undefined, undefined],
  ])("%s", (_, q, tone, deadLetters, readyTone, consumersTone) => {
    const tiles = byLabel(queueTiles(q, tone, deadLetters, null));
    expect(tiles.Ready.tone).toBe(readyTone);
    expect(tiles.Consumers.tone).toBe(consumersTone);
    expect(tiles.Consumers.detail).toBe("none attached");
  });

  it.each<[QueueObject, string]>([
    [{}, "single node"],
    [{ type: "classic" }, "single node"],
    [{ type: "quorum" }, "0 replicas"],
  ])("memory detail of %j", (q, detail) => {
    expect(byLabel(queueTiles(q, "ok", false, null)).Memory.detail).toBe(detail);
  });

  it("shows the missing mark for unknown utilisation", () => {
    expect(byLabel(queueTiles({}, "ok", false, null)).Utilisation.value).toBeNull();
  });
});

describe("queueTiles of a stream", () => {
  it("shows the log, its offsets and readers", () => {
    const stream: QueueObject = { type: "stream", messages: 100, segments: 2, consumers: 0, memory: 512, members: ["a", "b", "c"], first_offset: 10, committed_offset: 109 };
    expect(queueTiles(stream, "ok", false, null).map((tile) => [tile.label, tile.value, tile.detail])).toEqual([
      ["Messages", "100", "retained in the log"],
      ["Incoming", "0/s", "publish"],
      ["First offset", "10", "oldest kept"],
      ["Last offset", "109", "committed"],
      ["Segments", "2", "on disk"],
      ["Consumers", "0", "none attached"],
      ["Memory", "512 B", "3 replicas"],
    ]);
  });

  it.each<[string, QueueObject, number | null, string, string, string]>([
    ["first from the stream read", { type: "stream", messages: 50 }, 7, "7", "56", "last written"],
    ["the API's first offset before the read", { type: "stream", messages: 50, first_offset: 3 }, 7, "3", "52", "last written"],
    ["nothing known", { type: "stream", messages: 50 }, null, "–", "–", "last written"],
    ["no message count", { type: "stream" }, 0, "0", "–", "last written"],
  ])("%s", (_, stream, first, firstValue, lastValue, lastDetail) => {
    const tiles = byLabel(queueTiles(stream, "ok", false, first));
    expect(tiles["First offset"].value).toBe(firstValue);
    expect(tiles["Last offset"].value).toBe(lastValue);
    expect(tiles["Last offset"].detail).toBe(lastDetail);
  });

  it("counts one replica when members are unknown and says readers are reading", () => {
    const tiles = byLabel(queueTiles({ type: "stream", consumers: 2 }, "ok", false, null));
    expect(tiles.Memory.detail).toBe("1 replicas");
    expect(tiles.Consumers.detail).toBe("reading");
  });
});
