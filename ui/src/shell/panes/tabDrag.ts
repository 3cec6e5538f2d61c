// Dragging a tab from the strip onto a pane, onto the side of a single pane, or between tabs. A press
// stays a click until the pointer has moved far enough; Escape cancels a running drag.
import { lockCursor, unlockCursor } from "../../kit/cursorLock";
import { useTabsStore } from "../tabs/tabsStore";
import { openInPane, openToSide } from "./paneLayoutStore";
import { noDrag, sameTarget, useTabDragStore, type DropTarget } from "./tabDragStore";

/** How far, in CSS pixels, the pointer moves from the press before a drag starts. */
export const dragThreshold = 5;

const targetSelector = "[data-drop-pane], [data-drop-side], [data-drop-tab]";

/** The drop target an element belongs to; the dragged tab itself is none. */
export function dropTargetOf(element: Element | null, draggedId: string): DropTarget | null {
  const holder = element?.closest(targetSelector);
  if (!holder) return null;
  const pane = holder.getAttribute("data-drop-pane");
  if (pane !== null) return { kind: "pane", pane: Number(pane) };
  if (holder.hasAttribute("data-drop-side")) return { kind: "side" };
  const tabId = holder.getAttribute("data-drop-tab") ?? "";
  return tabId === draggedId ? null : { kind: "tab", tabId };
}

export function dropTargetAt(x: number, y: number, draggedId: string): DropTarget | null {
  return dropTargetOf(document.elementFromPoint(x, y), draggedId);
}

/** Carries out a drop. */
export function dropTab(tabId: string, target: DropTarget): void {
  if (target.kind === "pane") return openInPane(tabId, target.pane);
  // Dropped beside a single pane there is always room: the failure the caller would report can't happen.
  if (target.kind === "side") return void openToSide(tabId);
  const tabs = useTabsStore.getState();
  const index = tabs.tabs.findIndex((tab) => tab.id === target.tabId);
  if (index >= 0) tabs.moveTab(tabId, index);
}

/** Keeps the release that ended a drag from also clicking whatever lies under the pointer. */
function swallowNextClick(): void {
  const swallow = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    window.removeEventListener("click", swallow, true);
  };
  window.addEventListener("click", swallow, true);
  setTimeout(() => window.removeEventListener("click", swallow, true), 0);
}

export interface DragPress {
  button: number;
  clientX: number;
  clientY: number;
  pointerId?: number;
  target: EventTarget | null;
}

/** Starts watching a press on a tab; the drag itself begins once the pointer moves far enough. */
export function startTabDrag(press: DragPress, tabId: string, label: string): void {
  if (press.button !== 0) return;
  if (press.target instanceof Element && press.target.closest("[data-no-drag]")) return;
  const { clientX: startX, clientY: startY, pointerId } = press;
  let dragging = false;

  const ours = (event: PointerEvent) => pointerId === undefined || event.pointerId === pointerId;

  const move = (event: PointerEvent) => {
    if (!ours(event)) return;
    if (!dragging) {
      if (Math.hypot(event.clientX - startX, event.clientY - startY) < dragThreshold) return;
      dragging = true;
      lockCursor("grabbing");
      // The held button would otherwise select the text the pointer crosses.
      window.getSelection()?.removeAllRanges();
    }
    const target = dropTargetAt(event.clientX, event.clientY, tabId);
    const current = useTabDragStore.getState();
    useTabDragStore.setState({
      tabId,
      label,
      x: event.clientX,
      y: event.clientY,
      // The same target keeps its object, so the zones don't redraw on every move.
      target: sameTarget(current.target, target) ? current.target : target,
    });
  };
  const release = (event: PointerEvent) => {
    if (ours(event)) finish(dragging ? dropTargetAt(event.clientX, event.clientY, tabId) : null);
  };
  const cancel = (event: PointerEvent) => {
    if (ours(event)) finish(null);
  };
  const noSelection = (event: Event) => {
    if (dragging) event.preventDefault();
  };
  const key = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || !dragging) return;
    event.preventDefault();
    event.stopPropagation();
    finish(null);
  };

  function finish(target: DropTarget | null): void {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", release);
    window.removeEventListener("pointercancel", cancel);
    window.removeEventListener("keydown", key, true);
    document.removeEventListener("selectstart", noSelection);
    if (!dragging) return;
    unlockCursor();
    useTabDragStore.setState(noDrag, true);
    swallowNextClick();
    if (target) dropTab(tabId, target);
  }

  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", release);
  window.addEventListener("pointercancel", cancel);
  // Capturing on the window, ahead of every other key handler: Escape ends the drag and nothing else.
  window.addEventListener("keydown", key, true);
  document.addEventListener("selectstart", noSelection);
}
