// Which tab each pane shows. Not kept between runs: a reload starts with the single layout. The store
// follows the tab store, so activating a tab anywhere (palette, Explorer, keys) shows it in a pane.
import { create } from "zustand";
import { useTabsStore } from "../tabs/tabsStore";
import {
  applyLayout,
  focusedTab,
  isSplit,
  openToSideIn,
  pruneLayout,
  putInPane,
  removePane,
  showInLayout,
  singleState,
  type PaneLayoutId,
  type PaneLayoutState,
} from "./paneLayout";

export const usePaneLayoutStore = create<PaneLayoutState>()(() => singleState);

function store(next: PaneLayoutState): void {
  if (next !== usePaneLayoutStore.getState()) usePaneLayoutStore.setState(next, true);
}

/** Stores the new layout, then activates `tab` (by default the focused pane's) when it isn't already. */
function commit(next: PaneLayoutState, tab: string | null = focusedTab(next)): void {
  store(next);
  const tabs = useTabsStore.getState();
  if (tab !== null && tab !== tabs.activeTabId) tabs.activateTab(tab);
}

const activeId = () => useTabsStore.getState().activeTabId;

export function setLayout(layout: PaneLayoutId): void {
  const state = usePaneLayoutStore.getState();
  if (layout === "single") commit(singleState, focusedTab(state));
  else commit(applyLayout(state, layout, activeId()));
}

/** Shows a tab where it belongs; every click on a tab goes through here. */
export function showTab(tabId: string): void {
  commit(showInLayout(usePaneLayoutStore.getState(), tabId), tabId);
}

export function focusPane(pane: number): void {
  const state = usePaneLayoutStore.getState();
  if (!isSplit(state) || pane === state.focused || pane < 0 || pane >= state.panes.length) return;
  commit({ ...state, focused: pane });
}

export function openInPane(tabId: string, pane: number): void {
  commit(putInPane(usePaneLayoutStore.getState(), tabId, pane, activeId()), tabId);
}

/** Opens a tab beside the others; false, changing nothing, when all four panes are in use. */
export function openToSide(tabId: string): boolean {
  const next = openToSideIn(usePaneLayoutStore.getState(), tabId, activeId());
  if (!next) return false;
  commit(next);
  return true;
}

export function closePane(pane: number): void {
  const state = usePaneLayoutStore.getState();
  const next = removePane(state, pane);
  if (isSplit(next)) return commit(next);
  const survivor = state.panes.find((id, index) => index !== pane && id !== null) ?? null;
  commit(next, survivor);
}

/** Shows only this pane, or, while a pane is shown alone, the whole split again. */
export function toggleMaximize(pane: number): void {
  const state = usePaneLayoutStore.getState();
  if (!isSplit(state) || pane < 0 || pane >= state.panes.length) return;
  if (state.maximized !== null) commit({ ...state, maximized: null });
  else commit({ ...state, focused: pane, maximized: pane });
}

useTabsStore.subscribe((tabs, previous) => {
  if (tabs.tabs !== previous.tabs) {
    store(
      pruneLayout(
        usePaneLayoutStore.getState(),
        tabs.tabs.map((tab) => tab.id),
      ),
    );
  }
  if (tabs.activeTabId !== previous.activeTabId && tabs.activeTabId !== null) {
    store(showInLayout(usePaneLayoutStore.getState(), tabs.activeTabId));
  }
});
