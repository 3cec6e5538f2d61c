// The open tabs. Not kept between runs: a reload starts with none.
import { create } from "zustand";
import { RecentTabs } from "./recentTabs";
import type { ConnectionRef, Tab, TabSpec } from "./tab";
import {
  activateIn,
  activeTab,
  closeConnectionIn,
  closeIn,
  closeOthersIn,
  moveIn,
  noTabs,
  openIn,
  renameConnectionIn,
  updateIn,
  type OpenOptions,
  type TabsState,
} from "./tabState";

export interface TabsStore extends TabsState {
  /** Opens or activates the tab of a tab spec; answers its id. */
  open: (spec: TabSpec, options?: OpenOptions) => string;
  activateTab: (id: string) => void;
  closeTab: (id: string) => void;
  closeOtherTabs: (id: string) => void;
  closeAllTabs: () => void;
  setView: (id: string, view: string | null) => void;
  setFocus: (id: string, focus: unknown) => void;
  /** Closes every tab of a connection that was disconnected. */
  closeConnection: (connectionId: string) => void;
  /** Gives the connection's tabs its saved name and summary. */
  renameConnection: (ref: ConnectionRef) => void;
  moveTab: (id: string, index: number) => void;
}

export const useTabsStore = create<TabsStore>()((set, get) => {
  /** Stores a changed state; an unchanged one notifies nobody. */
  const apply = (change: (state: TabsState) => TabsState) => {
    const current = get();
    const next = change(current);
    if (next !== current) set({ tabs: next.tabs, activeTabId: next.activeTabId });
  };
  return {
    ...noTabs,
    open: (spec, options) => {
      let id = "";
      apply((state) => {
        const opened = openIn(state, spec, options);
        id = opened.id;
        return opened.state;
      });
      return id;
    },
    activateTab: (id) => apply((state) => activateIn(state, id)),
    closeTab: (id) => apply((state) => closeIn(state, id)),
    closeOtherTabs: (id) => apply((state) => closeOthersIn(state, id)),
    closeAllTabs: () => apply((state) => (state.tabs.length === 0 && state.activeTabId === null ? state : noTabs)),
    setView: (id, view) => apply((state) => updateIn(state, id, { view })),
    setFocus: (id, focus) => apply((state) => updateIn(state, id, { focus })),
    closeConnection: (connectionId) => apply((state) => closeConnectionIn(state, connectionId)),
    renameConnection: (ref) => apply((state) => renameConnectionIn(state, ref)),
    moveTab: (id, index) => apply((state) => moveIn(state, id, index)),
  };
});

export { activeTab };

const recentTabs = new RecentTabs();

useTabsStore.subscribe((state, previous) => {
  if (state.activeTabId === previous.activeTabId) return;
  const tab = activeTab(state);
  if (tab) recentTabs.activated(tab);
});

/** The ids of every open tab, those used most recently first. */
export function recentTabIds(): string[] {
  return recentTabs.ids(useTabsStore.getState().tabs);
}

/** The connection's last used tab while it is open, else its rightmost tab, else null. */
export function lastTabFor(connectionId: string): string | null {
  return recentTabs.lastFor(connectionId, useTabsStore.getState().tabs);
}

/** The open tab with this id, or null. */
export function findTab(id: string | null): Tab | null {
  if (id === null) return null;
  return useTabsStore.getState().tabs.find((tab) => tab.id === id) ?? null;
}
