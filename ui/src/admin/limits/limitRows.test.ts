import { describe, expect, it } from "vitest";
import { buildLimitRows, limitMatches, limitPath, limitRowKey, newLimitStart, withScope, type LimitScope, type NewLimitForm } from "./limitRows";

describe("buildLimitRows", () => {
  it("lists vhost limits first, then user limits, each in the broker's order", () => {
    const rows = buildLimitRows(
      [
        { vhost: "b", value: { "max-queues": 0, "max-connections": -1 } },
        { vhost: "a", value: { "max-queues": 5 } },
      ],
      [{ user: "u", value: { "max-channels": 7 } }],
    );
    expect(rows).toEqual([
      { scope: "vhost", target: "b", limit: "max-queues", value: 0 },
      { scope: "vhost", target: "b", limit: "max-connections", value: -1 },
      { scope: "vhost", target: "a", limit: "max-queues", value: 5 },
      { scope: "user", target: "u", limit: "max-channels", value: 7 },
    ]);
    expect(limitRowKey(rows[3])).toBe("user\u0000u\u0000max-channels");
  });

  it.each<[LimitScope, string, string, string]>([
    ["vhost", "/", "max-queues", "vhost-limits/%2F/max-queues"],
    ["user", "a b", "max-channels", "user-limits/a%20b/max-channels"],
  ])("addresses a %s limit", (scope, target, limit, path) => {
    expect(limitPath(scope, target, limit)).toBe(path);
  });

  it.each<[string, boolean]>([
    ["", true],
    ["BILL", true],
    ["queues", true],
    ["vhost", true],
    ["user", false],
  ])("filter %j keeps billing's max-queues: %s", (filter, kept) => {
    expect(limitMatches({ scope: "vhost", target: "billing", limit: "max-queues", value: 1 }, filter)).toBe(kept);
  });
});

describe("withScope", () => {
  it.each<[string, NewLimitForm, LimitScope, NewLimitForm]>([
    [
      "user to vhost with max-channels",
      { scope: "user", target: "alice", limit: "max-channels", maximum: "3" },
      "vhost",
      { scope: "vhost", target: "", limit: "max-connections", maximum: "3" },
    ],
    [
      "vhost to user with max-connections",
      { scope: "vhost", target: "/", limit: "max-connections", maximum: "" },
      "user",
      { scope: "user", target: "", limit: "max-connections", maximum: "" },
    ],
    ["the same scope", { ...newLimitStart, target: "/" }, "vhost", { ...newLimitStart, target: "/" }],
  ])("%s", (_case, form, scope, next) => {
    expect(withScope(form, scope)).toEqual(next);
  });
});
