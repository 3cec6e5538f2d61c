import { describe, expect, it } from "vitest";
import { profileFixture } from "../test/connectionFixtures";
import { contextConnection, paletteActions, publishContextData, type PaletteActionState } from "./paletteActions";

const tab = (connectionId: string | null, fields: Partial<{ vhost: string | null; kind: "queue" | "exchange" | "overview" | "global"; name: string | null }> = {}) => ({
  connection: connectionId === null ? null : { id: connectionId, name: connectionId, summary: "" },
  vhost: fields.vhost ?? null,
  kind: fields.kind ?? "overview",
  name: fields.name ?? null,
});

describe("contextConnection", () => {
  it.each([
    ["the active tab's connected connection, with its vhost", tab("a", { vhost: "billing" }), ["a", "b"], { connectionId: "a", vhost: "billing" }],
    ["the only connected profile when the tab has no connection", tab(null), ["b"], { connectionId: "b", vhost: null }],
    ["the only connected profile when no tab is active", null, ["b"], { connectionId: "b", vhost: null }],
    ["the only connected profile when the tab's connection has no session", tab("a", { vhost: "x" }), ["b"], { connectionId: "b", vhost: null }],
    ["none with two connected and a tab without connection", tab(null), ["a", "b"], null],
    ["none with nothing connected", null, [], null],
  ])("%s", (_, active, connected, expected) => {
    expect(contextConnection(active, connected)).toEqual(expected);
  });
});

const state = (fields: Partial<PaletteActionState> = {}): PaletteActionState => ({
  profiles: [profileFixture("a", { name: "alpha" }), profileFixture("b", { name: "beta", readOnly: true })],
  connectedIds: [],
  activeTab: null,
  layout: "single",
  theme: "dark",
  ...fields,
});

const ids = (fields: Partial<PaletteActionState>) => paletteActions(state(fields)).map((action) => action.id);
const creates = ["create-vhost", "create-user", "create-policy", "create-queue", "create-exchange", "publish"];

describe("paletteActions", () => {
  it("offers the always-there actions, connect all and the other layouts with nothing connected", () => {
    expect(paletteActions(state())).toEqual([
      { id: "new-connection", label: "New connection…", shortcut: "Ctrl N" },
      { id: "global", label: "Global overview (all clusters)" },
      { id: "connect-all", label: "Connect all" },
      { id: "layout-cols2", label: "Split the editor: 2 columns", shortcut: "Ctrl Alt 2" },
      { id: "layout-cols3", label: "Split the editor: 3 columns", shortcut: "Ctrl Alt 3" },
      { id: "layout-grid", label: "Split the editor: Grid 2 × 2", shortcut: "Ctrl Alt 4" },
      { id: "theme", label: "Switch to light theme" },
      { id: "toggle-explorer", label: "Toggle Explorer", shortcut: "Ctrl B" },
      { id: "problems", label: "Show problems" },
      { id: "import-export", label: "Import / export connections…" },
      { id: "open-logs", label: "Open logs folder" },
    ]);
  });

  it("offers create and publish for the one writable connected profile", () => {
    const actions = paletteActions(state({ connectedIds: ["a"] }));
    expect(actions.filter((action) => creates.includes(action.id)).map((action) => [action.label, action.where])).toEqual([
      ["New virtual host…", "alpha"],
      ["New user…", "alpha"],
      ["New policy…", "alpha"],
      ["New queue…", "alpha"],
      ["New exchange…", "alpha"],
      ["Publish message…", "alpha"],
    ]);
    expect(actions.find((action) => action.id === "disconnect")?.label).toBe("Disconnect alpha");
  });

  it.each([
    ["two connected and a tab without connection", { connectedIds: ["a", "b"], activeTab: tab(null, { kind: "global" }) }],
    ["a read-only context connection", { connectedIds: ["b"] }],
    ["a read-only active tab's connection", { connectedIds: ["a", "b"], activeTab: tab("b") }],
    ["a context connection missing from the list", { profiles: [], connectedIds: ["x"] }],
  ])("offers no create or publish with %s", (_, fields) => {
    expect(ids(fields).filter((id) => creates.includes(id))).toEqual([]);
  });

  it("drops connect all when every profile is connected, and offers tab actions with an active tab", () => {
    const actions = paletteActions(state({ connectedIds: ["a", "b"], activeTab: tab("a"), layout: "cols2", theme: "light" }));
    expect(actions.map((action) => action.id)).not.toContain("connect-all");
    expect(actions.find((action) => action.id === "refresh")).toEqual({ id: "refresh", label: "Refresh", where: "alpha", shortcut: "F5" });
    expect(actions.find((action) => action.id === "open-to-side")?.shortcut).toBe("Ctrl \\");
    expect(actions.find((action) => action.id === "layout-single")?.label).toBe("Editor: single pane");
    expect(actions.map((action) => action.id)).not.toContain("layout-cols2");
    expect(actions.find((action) => action.id === "theme")?.label).toBe("Switch to dark theme");
  });
});

describe("publishContextData", () => {
  it.each([
    ["an exchange tab", tab("a", { kind: "exchange", name: "orders" }), { name: "orders", data: { exchange: "orders" } }],
    ["the default exchange", tab("a", { kind: "exchange", name: "" }), { name: "", data: { exchange: "" } }],
    ["a queue tab", tab("a", { kind: "queue", name: "q1" }), { name: "q1", data: { exchange: "", routingKey: "q1" } }],
    ["another connection's queue", tab("b", { kind: "queue", name: "q1" }), {}],
    ["an overview", tab("a"), {}],
    ["no tab", null, {}],
  ])("%s", (_, active, expected) => {
    expect(publishContextData(active, { connectionId: "a", vhost: null })).toEqual(expected);
  });
});
