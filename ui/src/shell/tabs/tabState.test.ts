import { describe, expect, it } from "vitest";
import type { Tab, TabSpec } from "./tab";
import { tabId } from "./tab";
import {
  activeTab,
  closeConnectionIn,
  closeIn,
  closeOthersIn,
  moveIn,
  noTabs,
  openIn,
  renameConnectionIn,
  updateIn,
  type TabsState,
} from "./tabState";

const c1 = { id: "c1", name: "Billing", summary: "http://billing:15672" };
const c2 = { id: "c2", name: "Ops", summary: "http://ops:15672" };

/** Tabs named by letter, each an overview of its own made-up connection unless given one. */
function spec(name: string, connection = c1): TabSpec {
  return { kind: "queue", connection, vhost: "/", name };
}

/** The state after opening each letter in turn, then activating `active`. */
function state(names: string, active: string | null, connection = c1): TabsState {
  let current = noTabs;
  for (const name of names) current = openIn(current, spec(name, connection)).state;
  return { ...current, activeTabId: active === null ? null : tabId(spec(active, connection)) };
}

/** The strip as letters, the active one in brackets. */
function strip(current: TabsState): string {
  return current.tabs.map((tab) => (tab.id === current.activeTabId ? `[${tab.name}]` : tab.name)).join(" ");
}

const id = (name: string, connection = c1) => tabId(spec(name, connection));

describe("openIn", () => {
  it("gives one tab for a queue opened twice; a sub-view given replaces the open tab's, a missing one leaves it", () => {
    const orders = { kind: "queue", connection: c1, vhost: "/", name: "orders" } as const;
    const first = openIn(noTabs, orders);
    const second = openIn(first.state, { ...orders, view: "messages" });
    expect(second.id).toBe(first.id);
    expect(second.state.tabs).toHaveLength(1);
    expect(second.state.tabs[0].view).toBe("messages");
    const third = openIn(second.state, orders);
    expect(third.state).toBe(second.state);
    const cleared = openIn(second.state, { ...orders, view: null, focus: null });
    expect(cleared.state.tabs[0]).toMatchObject({ view: null, focus: null });
  });

  it("fills every missing field with null", () => {
    const { state: opened, id: openedId } = openIn(noTabs, { kind: "global" });
    expect(opened.tabs).toEqual<Tab[]>([
      { id: openedId, kind: "global", connection: null, vhost: null, name: null, section: null, view: null, focus: null },
    ]);
  });

  it.each([
    { before: "ABC", active: "B", open: "D", background: false, after: "A B [D] C" },
    { before: "ABC", active: "C", open: "D", background: false, after: "A B C [D]" },
    { before: "ABC", active: null, open: "D", background: false, after: "A B C [D]" },
    { before: "ABC", active: "A", open: "D", background: true, after: "[A] D B C" },
    { before: "", active: null, open: "D", background: true, after: "[D]" },
    { before: "ABC", active: null, open: "D", background: true, after: "A B C [D]" },
    { before: "ABC", active: "A", open: "C", background: false, after: "A B [C]" },
    { before: "ABC", active: "A", open: "C", background: true, after: "[A] B C" },
  ])("opening $open over $before with $active active (background $background) gives $after", ({ before, active, open, background, after }) => {
    expect(strip(openIn(state(before, active), spec(open), { background }).state)).toBe(after);
  });
});

describe("closing tabs", () => {
  it.each([
    { before: "ABDC", active: "D", close: "D", after: "A B [C]" },
    { before: "ABC", active: "C", close: "C", after: "A [B]" },
    { before: "ABC", active: "A", close: "B", after: "[A] C" },
    { before: "A", active: "A", close: "A", after: "" },
  ])("closing $close of $before with $active active gives $after", ({ before, active, close, after }) => {
    expect(strip(closeIn(state(before, active), id(close)))).toBe(after);
  });

  it("activates C after D and B after C when D was opened next to B", () => {
    const withD = openIn(state("ABC", "B"), spec("D")).state;
    const withoutD = closeIn(withD, id("D"));
    expect(strip(withoutD)).toBe("A B [C]");
    expect(strip(closeIn(withoutD, id("C")))).toBe("A [B]");
  });

  it("closes nothing for a tab that is not open", () => {
    const before = state("AB", "A");
    expect(closeIn(before, id("X"))).toBe(before);
    expect(closeOthersIn(before, id("X"))).toBe(before);
  });

  it("keeps only the chosen tab, active", () => {
    expect(strip(closeOthersIn(state("ABC", "A"), id("B")))).toBe("[B]");
  });

  it.each([
    { active: "C", after: "A [C]" },
    { active: "B", after: "[A] C" },
    { active: "D", after: "[A] C" },
  ])("closes a connection's tabs with $active active: $after", ({ active, after }) => {
    const connections = { A: c1, B: c2, C: c1, D: c2 };
    let current = noTabs;
    for (const [name, connection] of Object.entries(connections)) current = openIn(current, spec(name, connection)).state;
    current = { ...current, activeTabId: id(active, connections[active as keyof typeof connections]) };
    expect(strip(closeConnectionIn(current, "c2"))).toBe(after);
  });

  it("leaves no active tab when a connection's tabs were all there was", () => {
    expect(closeConnectionIn(state("AB", "A"), "c1")).toEqual(noTabs);
  });
});

describe("moveIn", () => {
  it.each([
    { index: 0, after: "C A B D" },
    { index: 1, after: "A C B D" },
    { index: 3, after: "A B D C" },
    { index: 99, after: "A B D C" },
    { index: -3, after: "C A B D" },
  ])("moves C to $index: $after", ({ index, after }) => {
    expect(strip(moveIn(state("ABCD", null), id("C"), index))).toBe(after);
  });

  it("moves nothing for a tab that is not open", () => {
    const before = state("AB", null);
    expect(moveIn(before, id("X"), 0)).toBe(before);
  });
});

describe("renameConnectionIn and updateIn", () => {
  it("gives the connection's tabs the new reference and leaves the others' objects alone", () => {
    let current = state("A", "A");
    current = openIn(current, spec("B", c2)).state;
    const renamed = { ...c1, name: "Billing EU" };
    const after = renameConnectionIn(current, renamed);
    expect(after.tabs.map((tab) => tab.connection?.name)).toEqual(["Billing EU", "Ops"]);
    expect(after.tabs[1]).toBe(current.tabs[1]);
    expect(renameConnectionIn(current, { id: "c9", name: "x", summary: "" })).toBe(current);
  });

  it("replaces a tab's view or focus", () => {
    const current = updateIn(state("AB", "A"), id("B"), { focus: { row: 2 } });
    expect(current.tabs[1].focus).toEqual({ row: 2 });
    expect(activeTab(current)?.name).toBe("A");
  });
});
