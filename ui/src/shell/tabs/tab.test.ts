import { describe, expect, it } from "vitest";
import { tabConnectionId, tabId, type TabSpec } from "./tab";

const c1 = { id: "c1", name: "Billing", summary: "http://billing:15672" };
const renamed = { id: "c1", name: "Billing EU", summary: "https://billing:15671" };
const c2 = { id: "c2", name: "Ops", summary: "http://ops:15672" };

describe("tabId", () => {
  it.each<[string, TabSpec, TabSpec]>([
    ["an exchange without a name and the default exchange", { kind: "exchange", connection: c1, vhost: "/" }, { kind: "exchange", connection: c1, vhost: "/", name: "" }],
    ["a missing and an empty section", { kind: "admin", connection: c1 }, { kind: "admin", connection: c1, section: null }],
    ["a spec whatever its sub-view and preselection", { kind: "queue", connection: c1, vhost: "/", name: "orders" }, { kind: "queue", connection: c1, vhost: "/", name: "orders", view: "messages", focus: { row: 3 } }],
    ["a connection after it was renamed", { kind: "overview", connection: c1 }, { kind: "overview", connection: renamed }],
  ])("is the same for %s", (_case, a, b) => {
    expect(tabId(a)).toBe(tabId(b));
  });

  it.each<[string, TabSpec, TabSpec]>([
    ["a vhost literally named * and no vhost", { kind: "queues", connection: c1, vhost: "*" }, { kind: "queues", connection: c1 }],
    ["a connection id literally * and no connection", { kind: "global", connection: { ...c1, id: "*" } }, { kind: "global" }],
    ["the empty vhost and no vhost", { kind: "queues", connection: c1, vhost: "" }, { kind: "queues", connection: c1 }],
    ["two connections", { kind: "overview", connection: c1 }, { kind: "overview", connection: c2 }],
    ["two kinds", { kind: "queues", connection: c1 }, { kind: "streams", connection: c1 }],
    ["a name and a section", { kind: "admin", connection: c1, name: "users" }, { kind: "admin", connection: c1, section: "users" }],
    // Names hold any character, the separator's included.
    ["names that would join alike", { kind: "queue", connection: c1, vhost: "a\u0000b", name: "c" }, { kind: "queue", connection: c1, vhost: "a", name: "b\u0000c" }],
  ])("keeps apart %s", (_case, a, b) => {
    expect(tabId(a)).not.toBe(tabId(b));
  });
});

describe("tabConnectionId", () => {
  it.each([
    ["a connection's tab", { connection: c1 }, "c1"],
    ["the all-clusters tab", { connection: null }, ""],
    ["no tab", null, ""],
  ])("of %s is %j", (_case, tab, id) => {
    expect(tabConnectionId(tab)).toBe(id);
  });
});
