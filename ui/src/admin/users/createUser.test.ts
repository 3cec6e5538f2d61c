import { afterEach, describe, expect, it } from "vitest";
import { dropLive } from "../../data/liveCache";
import { routedBroker, Refusal } from "../../test/routedBroker";
import { createUser, newUserInputMessage, type NewUserInput } from "./createUser";

afterEach(() => dropLive(""));

const input: NewUserInput = {
  name: " billing-svc ",
  password: "pw",
  confirm: "pw",
  noPassword: false,
  tags: ["management"],
  access: { vhost: "/", configure: ".*", write: ".*", read: "^r" },
};

describe("newUserInputMessage", () => {
  it.each<[string, Partial<NewUserInput>, string | null]>([
    ["no name", { name: "  " }, "Give the user a name."],
    ["no password", { password: "", confirm: "" }, "Set a password, or choose to create the user without one."],
    ["different passwords", { confirm: "px" }, "The passwords differ."],
    ["no password, by choice", { password: "", confirm: "x", noPassword: true }, null],
    ["all set", {}, null],
  ])("%s", (_case, change, message) => {
    expect(newUserInputMessage({ ...input, ...change })).toBe(message);
  });
});

describe("createUser", () => {
  it("creates the user with its tags and grants its initial access", async () => {
    const broker = routedBroker();
    expect(await createUser("c1", input)).toEqual({ kind: "created", name: "billing-svc", grantError: null });
    expect(broker.calls.map((call) => `${call.method} ${call.path}`)).toEqual(["GET users/billing-svc", "PUT users/billing-svc", "PUT permissions/%2F/billing-svc"]);
    expect(broker.writes()).toEqual([
      ["PUT users/billing-svc", { password: "pw", tags: ["management"] }],
      ["PUT permissions/%2F/billing-svc", { configure: ".*", write: ".*", read: "^r" }],
    ]);
  });

  it("refuses a name that exists before writing anything", async () => {
    const broker = routedBroker({ "GET users/billing-svc": { name: "billing-svc" } });
    expect(await createUser("c1", input)).toEqual({ kind: "refused", message: "A user named billing-svc already exists." });
    expect(broker.writes()).toEqual([]);
  });

  it("stops at a bad input without asking the broker", async () => {
    const broker = routedBroker();
    expect(await createUser("c1", { ...input, confirm: "other" })).toEqual({ kind: "refused", message: "The passwords differ." });
    expect(broker.calls).toEqual([]);
  });

  it("shows a refused creation in plain text and grants nothing", async () => {
    const broker = routedBroker({ "PUT users/billing-svc": new Refusal("name &lt;bad&gt;") });
    expect(await createUser("c1", input)).toEqual({ kind: "refused", message: "name <bad>" });
    expect(broker.writes()).toEqual([["PUT users/billing-svc", { password: "pw", tags: ["management"] }]]);
  });

  it("keeps the user when its grant fails", async () => {
    routedBroker({ "PUT permissions/%2F/billing-svc": new Refusal("vhost_or_user_not_found") });
    expect(await createUser("c1", input)).toEqual({ kind: "created", name: "billing-svc", grantError: "vhost_or_user_not_found" });
  });

  it("creates a user without a password and without access", async () => {
    const broker = routedBroker();
    await createUser("c1", { ...input, password: "", confirm: "", noPassword: true, access: null });
    expect(broker.writes()).toEqual([["PUT users/billing-svc", { password_hash: "", tags: ["management"] }]]);
  });
});
