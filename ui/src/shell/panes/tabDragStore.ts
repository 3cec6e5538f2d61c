// The tab being dragged, where the pointer is and what it is over. Empty while no drag runs.
import { create } from "zustand";

export type DropTarget = { kind: "pane"; pane: number } | { kind: "side" } | { kind: "tab"; tabId: string };

export interface TabDragState {
  /** Null when no drag runs. */
  tabId: string | null;
  label: string;
  x: number;
  y: number;
  target: DropTarget | null;
}

export const noDrag: TabDragState = { tabId: null, label: "", x: 0, y: 0, target: null };

export const useTabDragStore = create<TabDragState>()(() => noDrag);

export function sameTarget(a: DropTarget | null, b: DropTarget | null): boolean {
  if (a === null || b === null) return a === b;
  if (a.kind === "pane" && b.kind === "pane") return a.pane === b.pane;
  if (a.kind === "tab" && b.kind === "tab") return a.tabId === b.tabId;
  return a.kind === b.kind;
}
