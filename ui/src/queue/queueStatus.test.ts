import { describe, expect, it } from "vitest";
import type { QueueObject } from "./queueObject";
import { isDeadLetterQueueName, queueTabStatus, shownQueueView } from "./queueStatus";

describe("isDeadLetterQueueName", () => {
  it.each([
    ["orders.dlq", true],
    ["orders-dead", true],
    ["orders_DLQ", true],
    ["deadletter", true],
    ["orders.dead.letter.audit", true],
    ["Dead-Letter", true],
    ["billing.dlq", true],
    ["orders.deadline", false],
    ["dlq.orders", false],
    ["ordersdlq", false],
    ["orders", false],
    ["", false],
  ])("%s → %s", (name, expected) => {
    expect(isDeadLetterQueueName(name)).toBe(expected);
  });
});

describe("shownQueueView", () => {
  it.each([
    [null, "billing.dlq", "messages"],
    [null, "billing", "overview"],
    ["bindings", "billing.dlq", "bindings"],
    ["publish", "billing", "publish"],
    ["nonsense", "billing", "overview"],
    ["nonsense", "billing.dlq", "messages"],
  ])("view %s on %s opens %s", (view, name, expected) => {
    expect(shownQueueView(view, name)).toBe(expected);
  });
});

describe("queueTabStatus", () => {
  const running: QueueObject = { state: "running", consumers: 1, messages_ready: 0 };
  it.each<[string, QueueObject, boolean, string, string]>([
    ["a state other than running or idle", { ...running, state: "down" }, false, "crit", "down"],
    ["the state before members down", { state: "minority", members: ["a", "b", "c"], online: ["a"] }, false, "crit", "minority"],
    ["fewer online than members", { ...running, members: ["a", "b", "c"], online: ["a", "b"] }, false, "warn", "Members down"],
    ["members down before dead letters", { ...running, members: ["a", "b"], online: ["a"], messages_ready: 3 }, true, "warn", "Members down"],
    ["dead letters waiting", { ...running, messages_ready: 3 }, true, "warn", "Dead letters"],
    ["an empty dead-letter queue", { ...running, consumers: 0 }, true, "ok", "Empty"],
    ["no consumers with messages ready", { state: "running", consumers: 0, messages_ready: 5 }, false, "crit", "No consumers"],
    ["missing consumers count as none", { messages_ready: 5 }, false, "crit", "No consumers"],
    ["a stream without consumers", { type: "stream", consumers: 0, messages_ready: 5 }, false, "ok", "Running"],
    ["idle", { state: "idle", consumers: 0, messages_ready: 0 }, false, "idle", "Idle"],
    ["running", running, false, "ok", "Running"],
    ["no state at all", {}, false, "ok", "Running"],
  ])("%s", (_, queue, deadLetters, tone, text) => {
    expect(queueTabStatus(queue, deadLetters)).toEqual({ tone, text });
  });
});
