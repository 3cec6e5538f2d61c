// The split layout as plain functions: state in, state out. A function that changes nothing answers
// the state it was given, so the store can tell a change by identity. A split layout is any layout
// other than "single"; in the single layout the active tab is what the workspace shows.

export type PaneLayoutId = "single" | "cols2" | "cols3" | "grid";

export interface PaneLayout {
  id: PaneLayoutId;
  panes: number;
  columns: number;
  rows: number;
  label: string;
  /** The digit of its key, Ctrl Alt and this. */
  key: number;
}

export const layouts: Record<PaneLayoutId, PaneLayout> = {
  single: { id: "single", panes: 1, columns: 1, rows: 1, label: "Single", key: 1 },
  cols2: { id: "cols2", panes: 2, columns: 2, rows: 1, label: "2 columns", key: 2 },
  cols3: { id: "cols3", panes: 3, columns: 3, rows: 1, label: "3 columns", key: 3 },
  grid: { id: "grid", panes: 4, columns: 2, rows: 2, label: "Grid 2 × 2", key: 4 },
};

export const layoutOrder: readonly PaneLayoutId[] = ["single", "cols2", "cols3", "grid"];

export const maxPanes = 4;

export interface PaneLayoutState {
  layout: PaneLayoutId;
  /** The tab each pane shows, in reading order; empty in the single layout. */
  panes: readonly (string | null)[];
  focused: number;
  /** The pane shown alone, if any. */
  maximized: number | null;
}

export const singleState: PaneLayoutState = { layout: "single", panes: [], focused: 0, maximized: null };

export function isSplit(state: PaneLayoutState): boolean {
  return state.layout !== "single";
}

/** The layout with room for `count` panes, from one to four. */
export function layoutFor(count: number): PaneLayoutId {
  return layoutOrder[Math.min(Math.max(count, 1), maxPanes) - 1];
}

/** The focused pane's tab in a split layout (null for an empty pane), else null. */
export function focusedTab(state: PaneLayoutState): string | null {
  return isSplit(state) ? (state.panes[state.focused] ?? null) : null;
}

/** Switches layout, keeping the panes that fit; from the single layout the active tab fills the first pane. */
export function applyLayout(state: PaneLayoutState, layout: PaneLayoutId, activeId: string | null): PaneLayoutState {
  if (layout === "single") return singleState;
  const count = layouts[layout].panes;
  const current = isSplit(state) ? state.panes : [activeId];
  const panes = Array.from({ length: count }, (_, index) => current[index] ?? null);
  return { layout, panes, focused: Math.min(state.focused, count - 1), maximized: null };
}

/**
 * Shows a tab that was activated: a pane that already holds it is focused (and takes over the
 * maximized place), otherwise the focused pane shows it instead of its tab.
 */
export function showInLayout(state: PaneLayoutState, tabId: string): PaneLayoutState {
  if (!isSplit(state)) return state;
  const holder = state.panes.indexOf(tabId);
  if (holder === state.focused) return state;
  if (holder >= 0) return { ...state, focused: holder, maximized: state.maximized === null ? null : holder };
  return { ...state, panes: state.panes.map((id, index) => (index === state.focused ? tabId : id)) };
}

/** Puts a tab into a pane, emptying the pane that held it; the pane becomes focused. */
export function putInPane(state: PaneLayoutState, tabId: string, pane: number, activeId: string | null): PaneLayoutState {
  const split = isSplit(state) ? state : applyLayout(state, "cols2", activeId);
  if (!Number.isInteger(pane) || pane < 0 || pane >= split.panes.length) return split;
  const panes = split.panes.map((id, index) => (index === pane ? tabId : id === tabId ? null : id));
  return { ...split, panes, focused: pane, maximized: null };
}

/**
 * Opens a tab beside what is shown: in a new pane, the first empty pane, or a layout with one more
 * pane. Null when all four panes hold tabs.
 */
export function openToSideIn(state: PaneLayoutState, tabId: string, activeId: string | null): PaneLayoutState | null {
  if (!isSplit(state)) {
    const split = applyLayout(state, "cols2", activeId);
    // The active tab stays where it is and an empty pane opens beside it, ready for the next tab.
    if (tabId === activeId) return { ...split, focused: 1 };
    return putInPane(split, tabId, 1, activeId);
  }
  const empty = state.panes.indexOf(null);
  if (empty >= 0) return putInPane(state, tabId, empty, activeId);
  if (state.panes.length >= maxPanes) return null;
  const larger = applyLayout(state, layoutFor(state.panes.length + 1), activeId);
  return putInPane(larger, tabId, larger.panes.length - 1, activeId);
}

/** Removes a pane; one pane or none left gives the single layout. */
export function removePane(state: PaneLayoutState, pane: number): PaneLayoutState {
  if (!isSplit(state) || pane < 0 || pane >= state.panes.length) return state;
  const panes = state.panes.filter((_, index) => index !== pane);
  if (panes.length <= 1) return singleState;
  const shifted = state.focused > pane ? state.focused - 1 : state.focused;
  return { layout: layoutFor(panes.length), panes, focused: Math.min(shifted, panes.length - 1), maximized: null };
}

/** Empties the panes of closed tabs; with no pane and no tab left, the single layout. */
export function pruneLayout(state: PaneLayoutState, openIds: readonly string[]): PaneLayoutState {
  if (!isSplit(state)) return state;
  const open = new Set(openIds);
  if (state.panes.every((id) => id === null || open.has(id))) return state;
  const panes = state.panes.map((id) => (id !== null && open.has(id) ? id : null));
  if (openIds.length === 0 && panes.every((id) => id === null)) return singleState;
  return { ...state, panes };
}

/** The pane that shows a tab, or null. */
export function paneOf(state: PaneLayoutState, tabId: string): number | null {
  if (!isSplit(state)) return null;
  const index = state.panes.indexOf(tabId);
  return index < 0 ? null : index;
}

/** The panes drawn: every pane of a split, only the maximized one, or none in the single layout. */
export function shownPanes(state: PaneLayoutState): number[] {
  if (!isSplit(state)) return [];
  if (state.maximized !== null && state.maximized < state.panes.length) return [state.maximized];
  return state.panes.map((_, index) => index);
}
