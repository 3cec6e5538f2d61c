import { describe, expect, it } from "vitest";
import { accessText, buildUserRows, limitsText, passwordStateText, userMatches, type UsersData } from "./userRows";

const data: UsersData = {
  users: [
    { name: "alice", tags: ["administrator"], password_hash: "h1", hashing_algorithm: "rabbit_password_hashing_sha256", limits: { "max-channels": 3 } },
    { name: "bob", tags: "monitoring, management", password_hash: "", limits: { "max-channels": 9 } },
    { name: "carol", tags: [] },
  ],
  permissions: [
    { user: "alice", vhost: "/", configure: ".*", write: ".*", read: ".*" },
    { user: "bob", vhost: "billing", configure: "", write: "", read: ".*" },
    { user: "alice", vhost: "billing", configure: ".*", write: ".*", read: ".*" },
  ],
  topicPermissions: [{ user: "alice", vhost: "/", exchange: "amq.topic", write: ".*", read: ".*" }],
  userLimits: [{ user: "alice", value: { "max-connections": 10 } }],
};

describe("buildUserRows", () => {
  const rows = buildUserRows(data);

  it("reads tags, password state, permissions in list order and limits", () => {
    expect(rows[0]).toEqual({
      name: "alice",
      tags: ["administrator"],
      hasPassword: true,
      hash: "h1",
      algorithm: "rabbit_password_hashing_sha256",
      perms: [data.permissions[0], data.permissions[2]],
      tperms: data.topicPermissions,
      limits: { "max-connections": 10 },
    });
  });

  it.each<[string, number, Partial<ReturnType<typeof buildUserRows>[number]>]>([
    ["tags from a string, no password, its own limits", 1, { tags: ["monitoring", "management"], hasPassword: false, limits: { "max-channels": 9 } }],
    ["no hash, no algorithm, no limits anywhere", 2, { hash: "", algorithm: "", hasPassword: false, limits: {}, perms: [], tperms: [] }],
  ])("reads %s", (_case, index, expected) => {
    expect(rows[index]).toMatchObject(expected);
  });
});

describe("the users' cells", () => {
  it.each<[Record<string, number>, string]>([
    [{ "max-connections": 1000, "max-channels": 5 }, "connections 1,000, channels 5"],
    [{ custom: 2 }, "custom 2"],
    [{}, ""],
  ])("limits %j read %j", (limits, text) => {
    expect(limitsText(limits)).toBe(text);
  });

  it("lists the vhosts a user can access", () => {
    expect(accessText(buildUserRows(data)[0])).toBe("/, billing");
  });

  it.each<[boolean, string, string]>([
    [true, "rabbit_password_hashing_sha256", "Set (sha256)."],
    [true, "", "Set (hashed)."],
    [false, "rabbit_password_hashing_sha256", "None: it can only log in through another mechanism."],
  ])("a password %s with %j reads %j", (hasPassword, algorithm, text) => {
    expect(passwordStateText({ hasPassword, algorithm })).toBe(text);
  });

  it.each<[string, boolean]>([
    ["", true],
    [" ALI ", true],
    ["admin", true],
    ["bob", false],
  ])("filter %j keeps alice: %s", (filter, kept) => {
    expect(userMatches({ name: "alice", tags: ["administrator"] }, filter)).toBe(kept);
  });
});
