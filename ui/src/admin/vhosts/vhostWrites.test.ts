import { afterEach, describe, expect, it } from "vitest";
import { dropLive } from "../../data/liveCache";
import { routedBroker, Refusal } from "../../test/routedBroker";
import { createVhost } from "./createVhost";
import { buildVhostRows } from "./vhostRows";
import { deleteVhostQuestion, newVhostBody, updateVhost, updateVhostBody, vhostDeleteBlock, type VhostChange } from "./vhostWrites";

afterEach(() => dropLive(""));

const [row] = buildVhostRows({
  vhosts: [{ name: "billing", metadata: { description: "Bills", tags: ["t"] }, default_queue_type: "undefined", tracing: true }],
  permissions: [],
  vhostLimits: [],
});

describe("updateVhostBody", () => {
  it.each<[string, VhostChange, Record<string, unknown>]>([
    ["nothing changed", {}, { description: "Bills", tags: ["t"], default_queue_type: "classic", tracing: true }],
    ["every field", { description: "", tags: [], queueType: "quorum", tracing: false }, { description: "", tags: [], default_queue_type: "quorum", tracing: false }],
    ["tracing off only keeps the stored settings", { tracing: false }, { description: "Bills", tags: ["t"], default_queue_type: "classic", tracing: false }],
  ])("%s", (_case, change, body) => {
    expect(updateVhostBody(row, change)).toEqual(body);
  });

  it("sends false for a vhost that doesn't say whether it traces", () => {
    expect(updateVhostBody({ v: { name: "x" }, tags: [], queueType: "classic" }, {})).toEqual({ description: "", tags: [], default_queue_type: "classic", tracing: false });
  });
});

describe("updateVhost", () => {
  it.each<[string, VhostChange, unknown, string, string[]]>([
    ["a change that leaves the type", { description: "x" }, null, "unchanged", ["PUT vhosts/billing"]],
    ["a new type the broker takes", { queueType: "quorum" }, { name: "billing", default_queue_type: "quorum" }, "changed", ["PUT vhosts/billing", "GET vhosts/billing"]],
    ["a new type the broker ignores", { queueType: "quorum" }, { name: "billing", default_queue_type: "classic" }, "kept", ["PUT vhosts/billing", "GET vhosts/billing"]],
  ])("reports %s", async (_case, change, after, outcome, requests) => {
    const broker = routedBroker({ "GET vhosts/billing": after });
    expect(await updateVhost("c1", row, change)).toBe(outcome);
    expect(broker.calls.map((call) => `${call.method} ${call.path}`)).toEqual(requests);
  });
});

describe("creating a vhost", () => {
  const input = { name: " billing ", description: "Bills", tags: ["t"], queueType: "quorum" };

  it("sends the type under both names", () => {
    expect(newVhostBody(input)).toEqual({ description: "Bills", tags: ["t"], default_queue_type: "quorum", defaultqueuetype: "quorum" });
  });

  it("creates it and grants the session's user full access", async () => {
    const broker = routedBroker();
    expect(await createVhost("c1", input, "admin")).toEqual({ kind: "created", name: "billing", grantError: null });
    expect(broker.writes()).toEqual([
      ["PUT vhosts/billing", { description: "Bills", tags: ["t"], default_queue_type: "quorum", defaultqueuetype: "quorum" }],
      ["PUT permissions/billing/admin", { configure: ".*", write: ".*", read: ".*" }],
    ]);
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["a name that exists", { "GET vhosts/billing": { name: "billing" } }, "A virtual host named billing already exists."],
    ["a refusal", { "PUT vhosts/billing": new Refusal("not_authorised &amp; more") }, "not_authorised & more"],
  ])("stops at %s", async (_case, routes, message) => {
    routedBroker(routes);
    expect(await createVhost("c1", input, "admin")).toEqual({ kind: "refused", message });
  });

  it("stops at a blank name without asking the broker", async () => {
    const broker = routedBroker();
    expect(await createVhost("c1", { ...input, name: " " }, "admin")).toEqual({ kind: "refused", message: "Give the virtual host a name." });
    expect(broker.calls).toEqual([]);
  });

  it("keeps the vhost when the grant fails, and grants nothing without a session user", async () => {
    routedBroker({ "PUT permissions/billing/admin": new Refusal("no") });
    expect(await createVhost("c1", input, "admin")).toEqual({ kind: "created", name: "billing", grantError: "no" });
    const broker = routedBroker();
    await createVhost("c1", input, null);
    expect(broker.writes().map(([request]) => request)).toEqual(["PUT vhosts/billing"]);
  });
});

describe("deleting a vhost", () => {
  it("asks with the vhost's name as the guard", () => {
    expect(deleteVhostQuestion("billing")).toEqual({
      title: "Delete virtual host billing",
      guard: "billing",
      message: "Every queue, exchange, binding, policy and message in billing is deleted, and its connections are closed. This cannot be undone.",
      confirmLabel: "Delete virtual host",
    });
  });

  it.each<[boolean | undefined, boolean, string | null]>([
    [undefined, false, null],
    [true, false, "Protected from deletion"],
    [true, true, "This connection is read-only"],
    [false, true, "This connection is read-only"],
  ])("protected %s on a read-only connection %s: %j", (isProtected, readOnly, block) => {
    expect(vhostDeleteBlock({ v: { name: "x", protected_from_deletion: isProtected } }, readOnly)).toBe(block);
  });
});
