import { fireEvent, renderHook } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { confirm } from "./dialogs";
import { useConfirmStore } from "./dialogs/confirmStore";
import { useDialogStore } from "./dialogs/dialogStore";
import { invalidateLive } from "../data/liveCache";
import { singleState } from "./panes/paneLayout";
import { usePaneLayoutStore } from "./panes/paneLayoutStore";
import type { Tab } from "./tabs/tab";
import { useTabsStore } from "./tabs/tabsStore";
import { useGlobalShortcuts } from "./useGlobalShortcuts";
import { useUiStore } from "./uiStore";

vi.mock("../data/liveCache", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../data/liveCache")>()),
  invalidateLive: vi.fn(),
}));

const initialUi = useUiStore.getState();
const tab = (id: string, connectionId: string | null): Tab => ({
  id,
  kind: "overview",
  connection: connectionId === null ? null : { id: connectionId, name: connectionId, summary: "" },
  vhost: null,
  name: null,
  section: null,
  view: null,
  focus: null,
});

function openTabs(activeTabId: string | null, ids = ["a", "b", "c"]) {
  const connections: Record<string, string | null> = { a: "c1", b: null, c: "c2" };
  useTabsStore.setState({ tabs: ids.map((id) => tab(id, connections[id] ?? null)), activeTabId });
}

const tabIds = () => useTabsStore.getState().tabs.map((open) => open.id);

/** Presses keys on `target` the way the keyboard does; answers whether the default was prevented. */
function press(init: KeyboardEventInit, target: Element = document.body): boolean {
  return !fireEvent.keyDown(target, init);
}

describe("useGlobalShortcuts", () => {
  beforeEach(() => {
    useUiStore.setState(initialUi, true);
    useTabsStore.setState({ tabs: [], activeTabId: null });
    usePaneLayoutStore.setState(singleState, true);
    useDialogStore.setState({ open: null });
    renderHook(() => useGlobalShortcuts());
  });
  afterEach(() => useConfirmStore.getState().answer(false));

  it("toggles the palette with Ctrl K and Ctrl P", () => {
    expect(press({ key: "k", code: "KeyK", ctrlKey: true })).toBe(true);
    expect(useUiStore.getState().paletteOpen).toBe(true);
    press({ key: "p", code: "KeyP", ctrlKey: true });
    expect(useUiStore.getState().paletteOpen).toBe(false);
  });

  it("closes the palette and opens the connection form with Ctrl N", () => {
    useUiStore.setState({ paletteOpen: true });
    press({ key: "n", code: "KeyN", ctrlKey: true });
    expect(useUiStore.getState()).toMatchObject({ paletteOpen: false, connectionDialog: { mode: "new" } });
  });

  it("toggles the Explorer with Ctrl B", () => {
    press({ key: "b", code: "KeyB", ctrlKey: true });
    expect(useUiStore.getState().sidePanel).toBeNull();
    press({ key: "B", code: "KeyB", metaKey: true });
    expect(useUiStore.getState().sidePanel).toBe("explorer");
  });

  it("closes the active tab with Ctrl W, not under a dialog, but under a confirmation", async () => {
    openTabs("b");
    press({ key: "w", code: "KeyW", ctrlKey: true });
    expect(tabIds()).toEqual(["a", "c"]);

    useUiStore.setState({ connectionDialog: { mode: "new" } });
    press({ key: "w", code: "KeyW", ctrlKey: true });
    useUiStore.setState({ connectionDialog: null, importExportOpen: true });
    press({ key: "w", code: "KeyW", ctrlKey: true });
    useUiStore.setState({ importExportOpen: false });
    useDialogStore.setState({ open: { kind: "purge-queue", context: { connectionId: "c1" } } });
    press({ key: "w", code: "KeyW", ctrlKey: true });
    expect(tabIds()).toEqual(["a", "c"]);

    useDialogStore.setState({ open: null });
    void confirm({ title: "Purge?", message: "All messages go.", confirmLabel: "Purge" });
    press({ key: "w", code: "KeyW", ctrlKey: true });
    expect(tabIds()).toEqual(["a"]);
  });

  it.each([
    { active: "a", prefix: "c1:" },
    { active: "b", prefix: "" },
  ])("refreshes the live data of tab $active with F5", ({ active, prefix }) => {
    openTabs(active);
    expect(press({ key: "F5", code: "F5" })).toBe(true);
    expect(invalidateLive).toHaveBeenCalledExactlyOnceWith(prefix);
  });

  it("keeps F5 from reloading without a tab or under a dialog, and refreshes nothing then", () => {
    expect(press({ key: "F5", code: "F5" })).toBe(true);
    openTabs("a");
    useUiStore.setState({ connectionDialog: { mode: "edit", id: "p1" } });
    expect(press({ key: "F5", code: "F5" })).toBe(true);
    expect(invalidateLive).not.toHaveBeenCalled();
    expect(press({ key: "F5", code: "F5", ctrlKey: true })).toBe(false);
  });

  it.each([
    { active: "b", shiftKey: false, shown: "c" },
    { active: "c", shiftKey: false, shown: "a" },
    { active: "b", shiftKey: true, shown: "a" },
    { active: "a", shiftKey: true, shown: "c" },
    { active: null, shiftKey: false, shown: "a" },
  ])("cycles from $active to $shown with Ctrl Tab (Shift $shiftKey)", ({ active, shiftKey, shown }) => {
    openTabs(active);
    expect(press({ key: "Tab", code: "Tab", ctrlKey: true, shiftKey })).toBe(true);
    expect(useTabsStore.getState().activeTabId).toBe(shown);
  });

  it("swallows Ctrl Tab with a single tab", () => {
    const change = vi.fn();
    openTabs("a", ["a"]);
    const unsubscribe = useTabsStore.subscribe(change);
    expect(press({ key: "Tab", code: "Tab", ctrlKey: true })).toBe(true);
    unsubscribe();
    expect(change).not.toHaveBeenCalled();
  });

  it("chooses the split layout by the digit key with Ctrl Alt", () => {
    expect(press({ key: "#", code: "Digit3", ctrlKey: true, altKey: true })).toBe(true);
    expect(usePaneLayoutStore.getState().layout).toBe("cols3");
  });

  it("opens the active tab to the side with Ctrl backslash, and says when every pane is in use", () => {
    const error = vi.spyOn(toast, "error");
    expect(press({ key: "\\", code: "Backslash", ctrlKey: true })).toBe(true);
    expect(usePaneLayoutStore.getState()).toEqual(singleState);

    openTabs("c", ["a", "b", "c", "d"]);
    press({ key: "\\", code: "Backslash", ctrlKey: true });
    expect(usePaneLayoutStore.getState()).toMatchObject({ layout: "cols2", panes: ["c", null], focused: 1 });
    expect(error).not.toHaveBeenCalled();

    usePaneLayoutStore.setState({ layout: "grid", panes: ["a", "b", "c", "d"], focused: 2, maximized: null });
    press({ key: "\\", code: "Backslash", ctrlKey: true });
    expect(usePaneLayoutStore.getState().panes).toEqual(["a", "b", "c", "d"]);
    expect(error).toHaveBeenCalledExactlyOnceWith("All four panes are in use", {
      description: "Close a pane, or drop the tab onto one to replace it.",
    });
  });

  it("keeps Ctrl A from selecting the page, but lets it reach the components; in a field it selects the text", () => {
    const seen = vi.fn();
    document.body.innerHTML = '<div tabindex="0" id="table"></div><input id="field">';
    const table = document.getElementById("table")!;
    table.addEventListener("keydown", seen);
    expect(press({ key: "a", code: "KeyA", ctrlKey: true }, table)).toBe(true);
    expect(seen).toHaveBeenCalledOnce();
    expect(press({ key: "a", code: "KeyA", ctrlKey: true }, document.getElementById("field")!)).toBe(false);
  });

  it("stops handled keys before any component sees them", () => {
    const seen = vi.fn();
    document.body.addEventListener("keydown", seen);
    press({ key: "k", code: "KeyK", ctrlKey: true });
    press({ key: "F5", code: "F5" });
    press({ key: "c", code: "KeyC", ctrlKey: true });
    document.body.removeEventListener("keydown", seen);
    expect(seen).toHaveBeenCalledOnce();
  });
});
