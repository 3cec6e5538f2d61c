import { describe, expect, it } from "vitest";
import { cycledTabIndex, decideShortcut, isTextEntry, refreshPrefix, type KeyPress, type ShortcutContext } from "./shortcuts";

function press(description: string): KeyPress {
  const parts = description.split(" ");
  const key = parts[parts.length - 1];
  const digit = /^[0-9]$/.test(key) ? `Digit${key}` : "";
  return {
    key: key === "Space" ? " " : key,
    code: digit || (key.length === 1 ? `Key${key.toUpperCase()}` : key),
    ctrlKey: parts.includes("Ctrl"),
    metaKey: parts.includes("Cmd"),
    altKey: parts.includes("Alt"),
    shiftKey: parts.includes("Shift"),
    defaultPrevented: false,
  };
}

const contexts: Record<string, ShortcutContext> = {
  idle: { dialogOpen: false, inTextEntry: false },
  "a dialog open": { dialogOpen: true, inTextEntry: false },
  "the focus in a field": { dialogOpen: false, inTextEntry: true },
};
const idle = contexts.idle;

const handled = (action: object | null) => ({ preventDefault: true, stopPropagation: true, action });
const preventedOnly = { preventDefault: true, stopPropagation: false, action: null };

describe("decideShortcut", () => {
  it.each([
    { keys: "F5", context: "idle", decision: handled({ kind: "refresh" }) },
    { keys: "F5", context: "a dialog open", decision: handled(null) },
    { keys: "Shift F5", context: "idle", decision: handled({ kind: "refresh" }) },
    { keys: "Ctrl F5", context: "idle", decision: null },
    { keys: "k", context: "idle", decision: null },
    { keys: "Alt 1", context: "idle", decision: null },
    { keys: "Ctrl Tab", context: "idle", decision: handled({ kind: "cycleTab", step: 1 }) },
    { keys: "Ctrl Shift Tab", context: "idle", decision: handled({ kind: "cycleTab", step: -1 }) },
    { keys: "Ctrl Tab", context: "a dialog open", decision: handled(null) },
    { keys: "Ctrl Alt Tab", context: "idle", decision: null },
    { keys: "Cmd Tab", context: "idle", decision: null },
    { keys: "Ctrl Shift K", context: "idle", decision: null },
    { keys: "Ctrl Shift A", context: "idle", decision: null },
    { keys: "Ctrl a", context: "idle", decision: preventedOnly },
    { keys: "Ctrl A", context: "idle", decision: preventedOnly },
    { keys: "Ctrl a", context: "a dialog open", decision: preventedOnly },
    { keys: "Ctrl a", context: "the focus in a field", decision: null },
    { keys: "Ctrl Alt a", context: "idle", decision: null },
    { keys: "Ctrl k", context: "a dialog open", decision: null },
    { keys: "Ctrl w", context: "a dialog open", decision: null },
    { keys: "Ctrl Alt 1", context: "idle", decision: handled({ kind: "setLayout", layout: "single" }) },
    { keys: "Ctrl Alt 2", context: "idle", decision: handled({ kind: "setLayout", layout: "cols2" }) },
    { keys: "Ctrl Alt 3", context: "idle", decision: handled({ kind: "setLayout", layout: "cols3" }) },
    { keys: "Ctrl Alt 4", context: "idle", decision: handled({ kind: "setLayout", layout: "grid" }) },
    { keys: "Ctrl Alt 5", context: "idle", decision: null },
    { keys: "Ctrl 1", context: "idle", decision: null },
    { keys: "Ctrl Alt 2", context: "a dialog open", decision: null },
    { keys: "Ctrl \\", context: "idle", decision: handled({ kind: "openToSide" }) },
    { keys: "Ctrl Alt \\", context: "idle", decision: null },
    { keys: "Ctrl \\", context: "a dialog open", decision: null },
    { keys: "Ctrl Alt k", context: "idle", decision: null },
    { keys: "Ctrl k", context: "idle", decision: handled({ kind: "togglePalette" }) },
    { keys: "Ctrl K", context: "idle", decision: handled({ kind: "togglePalette" }) },
    { keys: "Ctrl p", context: "idle", decision: handled({ kind: "togglePalette" }) },
    { keys: "Cmd k", context: "idle", decision: handled({ kind: "togglePalette" }) },
    { keys: "Ctrl b", context: "idle", decision: handled({ kind: "toggleExplorer" }) },
    { keys: "Ctrl n", context: "idle", decision: handled({ kind: "newConnection" }) },
    { keys: "Ctrl w", context: "idle", decision: handled({ kind: "closeTab" }) },
    { keys: "Ctrl w", context: "the focus in a field", decision: handled({ kind: "closeTab" }) },
    { keys: "Ctrl c", context: "idle", decision: null },
    { keys: "Ctrl r", context: "idle", decision: null },
  ])("$keys with $context", ({ keys, context, decision }) => {
    expect(decideShortcut(press(keys), contexts[context])).toEqual(decision);
  });

  it("picks the layout by the physical digit key, whatever character it gives", () => {
    const azertyThree = { ...press("Ctrl Alt 3"), key: "\"" };
    expect(decideShortcut(azertyThree, idle)).toEqual(handled({ kind: "setLayout", layout: "cols3" }));
    const shiftedDigit = { ...press("Ctrl Alt x"), code: "Digit2" };
    expect(decideShortcut(shiftedDigit, idle)).toEqual(handled({ kind: "setLayout", layout: "cols2" }));
  });

  it.each(["F5", "Ctrl Tab", "Ctrl k", "Ctrl a"])("leaves %s alone once an earlier handler prevented it", (keys) => {
    expect(decideShortcut({ ...press(keys), defaultPrevented: true }, idle)).toBeNull();
  });
});

describe("cycledTabIndex", () => {
  const tabs = ["a", "b", "c"];
  it.each([
    { tabs: [], active: null, step: 1 as const, index: null },
    { tabs: ["a"], active: "a", step: 1 as const, index: null },
    { tabs, active: "a", step: 1 as const, index: 1 },
    { tabs, active: "c", step: 1 as const, index: 0 },
    { tabs, active: "a", step: -1 as const, index: 2 },
    { tabs, active: "b", step: -1 as const, index: 0 },
    { tabs, active: null, step: 1 as const, index: 0 },
  ])("from $active in $tabs by $step gives $index", ({ tabs, active, step, index }) => {
    expect(cycledTabIndex(tabs, active, step)).toBe(index);
  });
});

describe("refreshPrefix", () => {
  it.each([
    { tab: null, prefix: null },
    { tab: { connectionId: "c1" }, prefix: "c1:" },
    { tab: { connectionId: null }, prefix: "" },
  ])("for $tab is $prefix", ({ tab, prefix }) => {
    expect(refreshPrefix(tab)).toBe(prefix);
  });
});

describe("isTextEntry", () => {
  function element(html: string): Element {
    document.body.innerHTML = html;
    return document.querySelector("[data-probe]")!;
  }

  it.each([
    { html: '<input data-probe type="text">', entry: true },
    { html: "<input data-probe>", entry: true },
    { html: '<input data-probe type="search">', entry: true },
    { html: '<input data-probe type="password">', entry: true },
    { html: '<input data-probe type="number">', entry: true },
    { html: '<input data-probe type="checkbox">', entry: false },
    { html: '<input data-probe type="radio">', entry: false },
    { html: '<input data-probe type="button">', entry: false },
    { html: "<textarea data-probe></textarea>", entry: true },
    { html: '<div data-probe contenteditable="true"></div>', entry: true },
    { html: '<div contenteditable=""><span data-probe></span></div>', entry: true },
    { html: '<div data-probe contenteditable="false"></div>', entry: false },
    { html: "<button data-probe></button>", entry: false },
    { html: "<div data-probe tabindex='0'></div>", entry: false },
  ])("$html is a text entry: $entry", ({ html, entry }) => {
    expect(isTextEntry(element(html))).toBe(entry);
  });

  it("is false without a focused element", () => {
    expect(isTextEntry(null)).toBe(false);
  });
});
