import { describe, expect, it } from "vitest";
import { consumerAck, consumerArguments, consumerKey, consumerPeer, consumerPrefetch, consumerStatus } from "./consumerRules";

describe("consumer cells", () => {
  it.each([
    [{ prefetch_count: 0 }, "∞"],
    [{}, "∞"],
    [{ prefetch_count: 2500 }, "2,500"],
  ])("prefetch of %j", (consumer, text) => {
    expect(consumerPrefetch(consumer)).toBe(text);
  });

  it.each([
    [{ ack_required: false }, "auto"],
    [{}, "auto"],
    [{ ack_required: true }, "manual"],
  ])("ack of %j", (consumer, text) => {
    expect(consumerAck(consumer)).toBe(text);
  });

  it.each([
    [{ active: false }, "waiting"],
    [{ active: false, activity_status: "suspected_down" }, "suspected_down"],
    [{ active: true }, "up"],
    [{}, "up"],
    [{ activity_status: "single_active" }, "single_active"],
  ])("status of %j", (consumer, text) => {
    expect(consumerStatus(consumer)).toBe(text);
  });

  it.each([
    [{ channel_details: { peer_host: "10.0.0.1", peer_port: 5555 } }, "10.0.0.1:5555"],
    [{ channel_details: { peer_host: "10.0.0.1" } }, "10.0.0.1:"],
    [{ channel_details: {} }, null],
    [{}, null],
  ])("peer of %j", (consumer, text) => {
    expect(consumerPeer(consumer)).toBe(text);
  });

  it.each([
    [{ arguments: {} }, null],
    [{}, null],
    [{ arguments: { "x-priority": 5 } }, '{"x-priority":5}'],
  ])("arguments of %j", (consumer, text) => {
    expect(consumerArguments(consumer)).toBe(text);
  });

  it("keys a consumer by its tag and channel", () => {
    expect(consumerKey({ consumer_tag: "a", channel_details: { name: "c (1)" } })).toBe("a\u0000c (1)");
  });
});
