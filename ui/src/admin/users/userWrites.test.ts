import { afterEach, describe, expect, it } from "vitest";
import { dropLive } from "../../data/liveCache";
import { routedBroker, Refusal } from "../../test/routedBroker";
import {
  deleteUsersQuestion,
  deletedUsersToast,
  newUserBody,
  ownPasswordQuestion,
  ownTagsQuestion,
  removePasswordQuestion,
  storedPassword,
  updateUser,
  updateUserBody,
  type UserChange,
} from "./userWrites";

afterEach(() => dropLive(""));

const stored = { hash: "H", algorithm: "rabbit_password_hashing_sha256" };

describe("updateUserBody", () => {
  it.each<[string, UserChange, { hash: string; algorithm: string }, Record<string, unknown>]>([
    ["new tags keep the stored password", { tags: ["monitoring"] }, stored, { tags: ["monitoring"], password_hash: "H", hashing_algorithm: "rabbit_password_hashing_sha256" }],
    ["no algorithm sends the hash alone", {}, { hash: "H", algorithm: "" }, { tags: ["a"], password_hash: "H" }],
    ["a user without password stays without", {}, { hash: "", algorithm: "" }, { tags: ["a"], password_hash: "" }],
    ["a new password", { password: "s3cret" }, stored, { tags: ["a"], password: "s3cret" }],
    ["a new password with new tags", { password: "s3cret", tags: [] }, stored, { tags: [], password: "s3cret" }],
    ["removing the password", { removePassword: true }, stored, { tags: ["a"], password_hash: "" }],
  ])("%s", (_case, change, password, body) => {
    expect(updateUserBody({ tags: ["a"] }, change, password)).toEqual(body);
  });

  it.each<[unknown, { hash: string; algorithm: string }]>([
    [{ password_hash: "H", hashing_algorithm: "A" }, { hash: "H", algorithm: "A" }],
    [{ name: "x" }, { hash: "", algorithm: "" }],
    [null, { hash: "", algorithm: "" }],
  ])("reads the stored password of %j", (user, password) => {
    expect(storedPassword(user)).toEqual(password);
  });
});

describe("updateUser", () => {
  it("reads the user again and sends that hash back, not the polled one", async () => {
    const broker = routedBroker({ "GET users/alice": { name: "alice", password_hash: "NEW", hashing_algorithm: "rabbit_password_hashing_sha512" } });
    await updateUser("c1", { name: "alice", tags: ["administrator"] }, { tags: ["monitoring"] });
    expect(broker.calls.map((call) => `${call.method} ${call.path}`)).toEqual(["GET users/alice", "PUT users/alice"]);
    expect(broker.writes()).toEqual([["PUT users/alice", { tags: ["monitoring"], password_hash: "NEW", hashing_algorithm: "rabbit_password_hashing_sha512" }]]);
  });

  it("writes nothing when the user can't be read", async () => {
    const broker = routedBroker({ "GET users/alice": new Refusal("Not Found") });
    await expect(updateUser("c1", { name: "alice", tags: [] }, { tags: ["x"] })).rejects.toBe("Not Found");
    expect(broker.writes()).toEqual([]);
  });

  it.each<[string, UserChange, Record<string, unknown>]>([
    ["a new password", { password: "pw" }, { tags: ["a"], password: "pw" }],
    ["removing the password", { removePassword: true }, { tags: ["a"], password_hash: "" }],
  ])("sends %s without reading the user", async (_case, change, body) => {
    const broker = routedBroker();
    await updateUser("c1", { name: "a/b", tags: ["a"] }, change);
    expect(broker.calls).toEqual([{ method: "PUT", path: "users/a%2Fb", body }]);
  });
});

describe("newUserBody", () => {
  it.each<[boolean, Record<string, unknown>]>([
    [false, { password: "pw", tags: ["management"] }],
    [true, { password_hash: "", tags: ["management"] }],
  ])("without password %s", (noPassword, body) => {
    expect(newUserBody({ password: "pw", noPassword, tags: ["management"] })).toEqual(body);
  });
});

describe("deleteUsersQuestion", () => {
  it.each<[string, string[], string | null, ReturnType<typeof deleteUsersQuestion>]>([
    [
      "one user",
      ["alice"],
      "admin",
      { title: "Delete user alice", guard: "alice", message: "alice and its permissions are removed; its connections are closed.", confirmLabel: "Delete user" },
    ],
    [
      "the session's own user",
      ["admin"],
      "admin",
      {
        title: "Delete user admin",
        guard: "admin",
        message: "admin and its permissions are removed; its connections are closed. This connection logs in as one of them, so it will stop working.",
        confirmLabel: "Delete user",
      },
    ],
    [
      "two users",
      ["a", "b"],
      null,
      { title: "Delete 2 users", message: "a, b and their permissions are removed; their connections are closed.", confirmLabel: "Delete 2 users" },
    ],
    [
      "six users with the session's own",
      ["a", "b", "c", "d", "e", "admin"],
      "admin",
      {
        title: "Delete 6 users",
        message: "a, b, c, d, e… and their permissions are removed; their connections are closed. This connection logs in as one of them, so it will stop working.",
        confirmLabel: "Delete 6 users",
      },
    ],
  ])("asks about %s", (_case, names, sessionUser, question) => {
    expect(deleteUsersQuestion(names, sessionUser)).toEqual(question);
  });

  it.each<[string[], ReturnType<typeof deletedUsersToast>]>([
    [["a"], { title: "User deleted", description: "a" }],
    [["a", "b"], { title: "Deleted 2 users" }],
  ])("reports deleting %j", (names, toastText) => {
    expect(deletedUsersToast(names)).toEqual(toastText);
  });
});

describe("questions about the session's own user", () => {
  it.each<[string, string[], string[], boolean]>([
    ["admin", ["administrator"], ["monitoring"], true],
    ["admin", ["administrator"], ["administrator", "monitoring"], false],
    ["admin", ["monitoring"], [], false],
    ["other", ["administrator"], [], false],
  ])("%s going from %j to %j is asked about: %s", (user, before, after, asked) => {
    expect(ownTagsQuestion(user, "admin", before, after) !== null).toBe(asked);
  });

  it("names what the connection loses", () => {
    expect(ownTagsQuestion("admin", "admin", ["administrator"], [])?.message).toBe(
      "This connection logs in as admin and will lose its admin rights: the broker then refuses every change from it, putting the tag back included.",
    );
    expect(ownPasswordQuestion("admin", "admin")?.message).toBe(
      "This connection logs in as admin and will stop working until its saved password is changed too.",
    );
    expect(ownPasswordQuestion("alice", "admin")).toBeNull();
  });

  it.each<[string, string]>([
    ["alice", "alice will no longer be able to log in with a password."],
    ["admin", "admin will no longer be able to log in with a password. This connection logs in as admin and will stop working."],
  ])("removing the password of %s says %j", (user, message) => {
    expect(removePasswordQuestion(user, "admin")).toEqual({ title: "Remove password", message, confirmLabel: "Remove password" });
  });
});
