import { describe, expect, it } from "vitest";
import { formatDateTime } from "../kit/format";
import { appliedPolicies, parseIdleSince, queueFacts, queueFeatures } from "./overviewRules";

describe("queueFacts", () => {
  it("lists a classic queue's node, and no leader", () => {
    const facts = queueFacts({ type: "classic", state: "running", node: "rabbit@host-1", memory: 2048, message_bytes: 10 });
    expect(facts).toEqual({ type: "classic", state: "running", node: "host-1", memory: "2.0 KiB", message_bytes: "10 B" });
    expect(Object.keys(facts)).toEqual(["type", "state", "node", "memory", "message_bytes"]);
  });

  it("lists a quorum queue's leader, members and delivery limit", () => {
    const facts = queueFacts({ type: "quorum", state: "running", leader: "rabbit@b", members: ["rabbit@a", "rabbit@b"], arguments: { "x-delivery-limit": 2 } });
    expect(facts).toMatchObject({ leader: "b", members: ["a", "b"], delivery_limit: 2 });
    expect(facts).not.toHaveProperty("node");
  });

  it("falls back to the node for the leader and calls a missing type classic", () => {
    expect(queueFacts({ type: "quorum", node: "rabbit@n" }).leader).toBe("n");
    expect(queueFacts({}).type).toBe("classic");
  });

  it("lists a stream's segments and offsets", () => {
    expect(Object.keys(queueFacts({ type: "stream", segments: 3, first_offset: 0, committed_offset: 99 }))).toEqual([
      "type",
      "state",
      "leader",
      "members",
      "segments",
      "first_offset",
      "committed_offset",
      "memory",
      "message_bytes",
    ]);
  });

  it("has no idle_since or head_message line without them", () => {
    const facts = queueFacts({ type: "classic" });
    expect(facts).not.toHaveProperty("idle_since");
    expect(facts).not.toHaveProperty("head_message");
  });

  it("shows the head message time and how long the queue has been idle", () => {
    const now = Date.parse("2024-05-06T10:05:00Z");
    const facts = queueFacts({ head_message_timestamp: 1714989600, idle_since: "2024-05-06 10:00:00" }, now);
    expect(facts.head_message).toBe(formatDateTime(1714989600 * 1000));
    expect(facts.idle_since).toBe(`${formatDateTime(Date.parse("2024-05-06T10:00:00Z"))} (5 min ago)`);
  });
});

describe("parseIdleSince", () => {
  it.each([
    ["2024-05-06 10:00:00", Date.parse("2024-05-06T10:00:00Z")],
    ["2024-05-06T10:00:00.500+02:00", Date.parse("2024-05-06T08:00:00.500Z")],
    ["yesterday", null],
  ])("%s", (text, expected) => {
    expect(parseIdleSince(text)).toBe(expected);
  });
});

describe("queueFeatures and appliedPolicies", () => {
  it.each([
    [{ durable: true }, ["durable"]],
    [{ durable: false, auto_delete: true, exclusive: true }, ["transient", "auto-delete", "exclusive"]],
  ])("%j", (queue, texts) => {
    expect(queueFeatures(queue).map((tag) => tag.text)).toEqual(texts);
  });

  it.each([
    [{}, null],
    [{ policy: "" }, null],
    [{ policy: "ttl", operator_policy: "cap" }, { policy: "ttl", operator_policy: "cap" }],
  ])("%j", (queue, expected) => {
    expect(appliedPolicies(queue)).toEqual(expected);
  });
});
