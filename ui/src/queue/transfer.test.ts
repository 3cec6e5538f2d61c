import { afterEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore, type UiSession } from "../data/connectionsStore";
import { connectProfiles, fakeBroker, profile, refuse } from "../test/fakeBroker";
import type { TransferResult } from "../data/transfers";
import { amqpEnabled, moveShovelName, startMoveShovel, transferSummary } from "./transfer";

const result = (change: Partial<TransferResult>): TransferResult => ({ done: 0, skipped: 0, failed: 0, missing: 0, cancelled: false, ...change });

afterEach(() => useConnectionsStore.setState({ profiles: [], sessions: {} }));

describe("transferSummary", () => {
  it.each<[Partial<TransferResult>, string, string]>([
    [{ done: 3, skipped: 5 }, "moved", "3 moved"],
    [{ done: 1234 }, "moved", "1234 moved"],
    [
      { done: 0, failed: 2, missing: 1, cancelled: true },
      "replayed",
      "0 replayed · 2 failed (unroutable or no x-death) · 1 not found (consumed meanwhile) · cancelled",
    ],
    [{ done: 4, cancelled: true }, "deleted", "4 deleted · cancelled"],
  ])("%j %s", (change, verb, expected) => {
    expect(transferSummary(result(change), verb)).toBe(expected);
  });
});

describe("amqpEnabled", () => {
  it("reads the session's flag, false without a session", () => {
    useConnectionsStore.setState({
      sessions: {
        on: { connectionId: "on", amqp: true } as UiSession,
        off: { connectionId: "off", amqp: false } as UiSession,
      },
    });
    expect([amqpEnabled("on"), amqpEnabled("off"), amqpEnabled("none")]).toEqual([true, false, false]);
  });
});

describe("startMoveShovel", () => {
  it("names the shovel by source and time in base 36", () => {
    expect(moveShovelName("orders.dlq", 1_700_000_000_000)).toBe("velmora-move-orders.dlq-loyw3v28");
  });

  it("puts a shovel that moves the queue's length once, then refreshes the queues", async () => {
    vi.spyOn(Date, "now").mockReturnValue(1_700_000_000_000);
    const broker = fakeBroker(() => null);
    connectProfiles(profile("c1"));
    await expect(startMoveShovel("c1", "/", "orders.dlq", "orders")).resolves.toBe("velmora-move-orders.dlq-loyw3v28");
    expect(broker.writes()).toEqual([
      {
        method: "PUT",
        path: "parameters/shovel/%2F/velmora-move-orders.dlq-loyw3v28",
        body: {
          value: {
            "src-protocol": "amqp091",
            "src-uri": "amqp:///%2F",
            "src-queue": "orders.dlq",
            "dest-protocol": "amqp091",
            "dest-uri": "amqp:///%2F",
            "dest-queue": "orders",
            "src-delete-after": "queue-length",
          },
        },
      },
    ]);
    expect(Object.keys((broker.writes()[0].body as { value: object }).value)[6]).toBe("src-delete-after");
  });

  it("encodes names into the path and the URIs", async () => {
    vi.spyOn(Date, "now").mockReturnValue(35);
    const broker = fakeBroker(() => null);
    connectProfiles(profile("c1"));
    await startMoveShovel("c1", "a/b c", "x/y", "z");
    const [put] = broker.writes();
    expect(put.path).toBe("parameters/shovel/a%2Fb%20c/velmora-move-x%2Fy-z");
    expect((put.body as { value: Record<string, string> }).value["src-uri"]).toBe("amqp:///a%2Fb%20c");
  });

  it("passes the management API's refusal on", async () => {
    fakeBroker(() => refuse("Not allowed"));
    connectProfiles(profile("c1"));
    await expect(startMoveShovel("c1", "/", "a", "b")).rejects.toBe("Not allowed");
  });
});
