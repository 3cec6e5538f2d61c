import { fireEvent } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { stubPointerEvent } from "../../test/pointerEvents";
import { useTabsStore } from "../tabs/tabsStore";
import { singleState } from "./paneLayout";
import { usePaneLayoutStore } from "./paneLayoutStore";
import { dropTargetOf, startTabDrag } from "./tabDrag";
import { useTabDragStore } from "./tabDragStore";

// Each drop target sits at its own point: x = 100 × its place in this list, y = 50.
const targets = ["tab-b", "tab-a", "pane-1", "side", "nothing"] as const;
const point = (name: (typeof targets)[number]) => ({ clientX: targets.indexOf(name) * 100, clientY: 50 });

let ids: Record<string, string>;

function drawTargets() {
  document.body.innerHTML = `
    <div id="tab-b"><span>B</span></div>
    <div id="tab-a"><button id="close-a" data-no-drag>x</button></div>
    <div id="pane-1" data-drop-pane="1"><span id="pane-1-body">body</span></div>
    <div id="side" data-drop-side></div>
    <div id="nothing"></div>`;
  // Set as attributes: tab ids hold quotation marks.
  document.getElementById("tab-b")!.setAttribute("data-drop-tab", ids.B);
  document.getElementById("tab-a")!.setAttribute("data-drop-tab", ids.A);
  Object.defineProperty(document, "elementFromPoint", {
    configurable: true,
    value: (x: number) => document.getElementById(targets[Math.round(x / 100)] ?? "nothing"),
  });
}

/** Presses the primary button on tab A, at the point of its tab. */
function pressA(extra: { button?: number; target?: Element | null } = {}) {
  startTabDrag({ button: 0, pointerId: 1, target: document.getElementById("tab-a"), ...point("tab-a"), ...extra }, ids.A, "A");
}

const move = (at: { clientX: number; clientY: number }) => fireEvent.pointerMove(window, at);
const release = (at: { clientX: number; clientY: number }) => fireEvent.pointerUp(window, at);
/** Answers whether a click on the element reached it. */
function clickReaches(id: string): boolean {
  const seen = vi.fn();
  const element = document.getElementById(id)!;
  element.addEventListener("click", seen);
  fireEvent.click(element);
  element.removeEventListener("click", seen);
  return seen.mock.calls.length === 1;
}
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
const cursorLocked = () => document.documentElement.classList.contains("cursor-locked");
const strip = () => useTabsStore.getState().tabs.map((tab) => tab.name).join("");

describe("dragging a tab", () => {
  beforeEach(() => {
    stubPointerEvent();
    useTabsStore.setState({ tabs: [], activeTabId: null });
    usePaneLayoutStore.setState(singleState, true);
    const open = useTabsStore.getState().open;
    ids = { A: open({ kind: "queue", name: "A" }), B: open({ kind: "queue", name: "B" }), C: open({ kind: "queue", name: "C" }) };
    useTabsStore.getState().activateTab(ids.C);
    drawTargets();
  });
  afterEach(() => {
    delete (document as { elementFromPoint?: unknown }).elementFromPoint;
  });

  it("stays a click while the pointer moves less than 5 px", () => {
    pressA();
    move({ clientX: point("tab-a").clientX + 3, clientY: 50 + 2.9 });
    expect(useTabDragStore.getState().tabId).toBeNull();
    expect(cursorLocked()).toBe(false);
    release(point("tab-a"));
    expect(clickReaches("tab-a")).toBe(true);
    expect(usePaneLayoutStore.getState()).toEqual(singleState);
  });

  it("lets text be selected until a drag starts, and again after it ends", () => {
    const selectStart = () => fireEvent(document.body, new Event("selectstart", { bubbles: true, cancelable: true }));
    pressA();
    expect(selectStart()).toBe(true);
    move(point("pane-1"));
    release(point("nothing"));
    expect(selectStart()).toBe(true);
  });

  it("starts at 5 px, follows the pointer and its target, and drops onto a pane; the release's click is swallowed", async () => {
    pressA();
    move({ clientX: point("tab-a").clientX + 3, clientY: 54 });
    expect(useTabDragStore.getState()).toMatchObject({ tabId: ids.A, label: "A", x: 103, y: 54, target: null });
    expect(cursorLocked()).toBe(true);
    expect(fireEvent(document.body, new Event("selectstart", { bubbles: true, cancelable: true })), "no text is selected while dragging").toBe(false);
    move(point("pane-1"));
    expect(useTabDragStore.getState()).toMatchObject({ x: 200, target: { kind: "pane", pane: 1 } });
    release(point("pane-1"));

    expect(useTabDragStore.getState().tabId).toBeNull();
    expect(cursorLocked()).toBe(false);
    expect(usePaneLayoutStore.getState()).toMatchObject({ layout: "cols2", panes: [ids.C, ids.A], focused: 1 });
    expect(useTabsStore.getState().activeTabId).toBe(ids.A);
    expect(clickReaches("pane-1-body")).toBe(false);
    await nextTask();
    expect(clickReaches("pane-1-body")).toBe(true);
  });

  it("opens a tab dropped on the side beside the active one", () => {
    pressA();
    move(point("side"));
    expect(useTabDragStore.getState().target).toEqual({ kind: "side" });
    release(point("side"));
    expect(usePaneLayoutStore.getState()).toMatchObject({ layout: "cols2", panes: [ids.C, ids.A] });
  });

  it("moves a tab dropped on another tab to that tab's place, and counts the dragged tab itself as no target", () => {
    pressA();
    move(point("tab-b"));
    expect(useTabDragStore.getState().target).toEqual({ kind: "tab", tabId: ids.B });
    move(point("tab-a"));
    expect(useTabDragStore.getState().target).toBeNull();
    move(point("tab-b"));
    release(point("tab-b"));
    expect(strip()).toBe("BAC");
  });

  it.each([
    ["released over nothing", () => release(point("nothing"))],
    ["cancelled by the pointer", () => fireEvent.pointerCancel(window, point("pane-1"))],
  ])("changes nothing when %s", (_case, end) => {
    pressA();
    move(point("pane-1"));
    end();
    expect(useTabDragStore.getState().tabId).toBeNull();
    expect(cursorLocked()).toBe(false);
    expect(usePaneLayoutStore.getState()).toEqual(singleState);
    expect(strip()).toBe("ABC");
  });

  it("cancels on Escape before any other key handler, and the release that follows drops nothing", () => {
    const later = vi.fn();
    document.body.addEventListener("keydown", later);
    pressA();
    move(point("pane-1"));
    const escape = fireEvent.keyDown(document.body, { key: "Escape" });
    document.body.removeEventListener("keydown", later);
    expect(escape).toBe(false);
    expect(later).not.toHaveBeenCalled();
    expect(useTabDragStore.getState().tabId).toBeNull();
    expect(cursorLocked()).toBe(false);
    release(point("pane-1"));
    expect(usePaneLayoutStore.getState()).toEqual(singleState);
    expect(strip()).toBe("ABC");
  });

  it("leaves Escape alone before the drag has started", () => {
    pressA();
    expect(fireEvent.keyDown(document.body, { key: "Escape" })).toBe(true);
    release(point("tab-a"));
  });

  it.each([
    ["the middle button", () => ({ button: 1 })],
    ["a press on the close button", () => ({ target: document.getElementById("close-a") })],
  ])("never drags from %s", (_case, press) => {
    pressA(press());
    move(point("pane-1"));
    release(point("pane-1"));
    expect(useTabDragStore.getState().tabId).toBeNull();
    expect(usePaneLayoutStore.getState()).toEqual(singleState);
  });
});

describe("dropTargetOf", () => {
  it("finds the nearest target around an element", () => {
    document.body.innerHTML = '<div data-drop-pane="2"><div data-drop-tab="t"><span id="inner"></span></div></div><p id="none"></p>';
    expect(dropTargetOf(document.getElementById("inner"), "x")).toEqual({ kind: "tab", tabId: "t" });
    expect(dropTargetOf(document.getElementById("inner"), "t")).toBeNull();
    expect(dropTargetOf(document.querySelector("[data-drop-pane]"), "t")).toEqual({ kind: "pane", pane: 2 });
    expect(dropTargetOf(document.getElementById("none"), "t")).toBeNull();
    expect(dropTargetOf(null, "t")).toBeNull();
  });
});
