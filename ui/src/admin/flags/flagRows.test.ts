import { describe, expect, it } from "vitest";
import { canEnableFlag, deprecatedMatches, deprecatedStateLook, enableFlagQuestion, flagMatches, flagTone } from "./flagRows";

describe("feature flags", () => {
  it.each<[string | undefined, string]>([
    ["enabled", "ok"],
    ["disabled", "idle"],
    ["state_changing", "warn"],
    [undefined, "warn"],
  ])("state %j has the tone %s", (state, tone) => {
    expect(flagTone(state)).toBe(tone);
  });

  it.each<[string, string, boolean]>([
    ["disabled", "stable", true],
    ["disabled", "experimental", true],
    ["disabled", "required", false],
    ["enabled", "stable", false],
  ])("a %s %s flag can be enabled: %s", (state, stability, can) => {
    expect(canEnableFlag({ state, stability })).toBe(can);
  });

  it.each<[string, boolean]>([
    ["QUORUM", true],
    ["raft", true],
    ["rabbit", true],
    ["stream", false],
  ])("filter %j keeps the quorum flag: %s", (filter, kept) => {
    expect(flagMatches({ name: "quorum_queue", desc: "Raft-based queues", provided_by: "rabbit" }, filter)).toBe(kept);
  });

  it.each<[string, string]>([
    ["stable", "It is enabled on every node of the cluster at once and cannot be undone. Nodes that don't support it can no longer join the cluster."],
    [
      "experimental",
      "Experimental: it may change or be removed in later versions. It is enabled on every node of the cluster at once and cannot be undone. Nodes that don't support it can no longer join the cluster.",
    ],
  ])("asks before enabling a %s flag", (stability, message) => {
    expect(enableFlagQuestion({ name: "khepri_db", stability })).toEqual({ title: "Enable feature flag khepri_db", guard: "khepri_db", confirmLabel: "Enable", message });
  });
});

describe("deprecated features", () => {
  it.each<[string, string, string]>([
    ["permitted", "warn", "permitted"],
    ["denied_by_default", "idle", "denied by_default"],
    ["removed", "idle", "removed"],
  ])("state %j", (state, tone, text) => {
    expect(deprecatedStateLook(state)).toEqual({ tone, text });
  });

  it("filters by name only", () => {
    expect(deprecatedMatches({ name: "transient_queues", desc: "classic" }, "TRANS")).toBe(true);
    expect(deprecatedMatches({ name: "transient_queues", desc: "classic" }, "classic")).toBe(false);
  });
});
