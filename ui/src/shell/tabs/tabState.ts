// The open tabs and which one is active, changed by plain functions: state in, state out. A function
// that changes nothing answers the state it was given, so the store can skip storing it.
import { tabId, type ConnectionRef, type Tab, type TabSpec } from "./tab";

export interface TabsState {
  /** In the strip's order. */
  tabs: readonly Tab[];
  activeTabId: string | null;
}

export interface OpenOptions {
  /** Keeps the current active tab active. */
  background?: boolean;
}

function removed<T>(list: readonly T[], index: number): T[] {
  return [...list.slice(0, index), ...list.slice(index + 1)];
}

function replaced<T>(list: readonly T[], index: number, value: T): T[] {
  return list.map((item, at) => (at === index ? value : item));
}

export const noTabs: TabsState = { tabs: [], activeTabId: null };

/** The tab whose id is active, or null. */
export function activeTab(state: TabsState): Tab | null {
  return state.tabs.find((tab) => tab.id === state.activeTabId) ?? null;
}

function newTab(id: string, spec: TabSpec): Tab {
  return {
    id,
    kind: spec.kind,
    connection: spec.connection ?? null,
    vhost: spec.vhost ?? null,
    name: spec.name ?? null,
    section: spec.section ?? null,
    view: spec.view ?? null,
    focus: spec.focus ?? null,
  };
}

/**
 * Opens a tab spec: an open tab with its identity is activated, and takes the tab spec's `view` and `focus`
 * where the tab spec gives them (null included); otherwise a new tab goes right after the active one.
 */
export function openIn(state: TabsState, spec: TabSpec, options: OpenOptions = {}): { state: TabsState; id: string } {
  const id = tabId(spec);
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index >= 0) {
    const open = state.tabs[index];
    const changed: Tab = {
      ...open,
      view: spec.view !== undefined ? spec.view : open.view,
      focus: spec.focus !== undefined ? spec.focus : open.focus,
    };
    const tabs = changed.view === open.view && changed.focus === open.focus ? state.tabs : replaced(state.tabs, index, changed);
    const activeTabId = options.background ? state.activeTabId : id;
    if (tabs === state.tabs && activeTabId === state.activeTabId) return { state, id };
    return { state: { tabs, activeTabId }, id };
  }
  const activeIndex = state.tabs.findIndex((tab) => tab.id === state.activeTabId);
  const at = activeIndex < 0 ? state.tabs.length : activeIndex + 1;
  const tabs = [...state.tabs.slice(0, at), newTab(id, spec), ...state.tabs.slice(at)];
  const keepActive = options.background && activeIndex >= 0;
  return { state: { tabs, activeTabId: keepActive ? state.activeTabId : id }, id };
}

export function activateIn(state: TabsState, id: string | null): TabsState {
  return id === state.activeTabId ? state : { ...state, activeTabId: id };
}

/** Closes one tab; an active one hands over to the tab now at its place, else the one before it. */
export function closeIn(state: TabsState, id: string): TabsState {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index < 0) return state;
  const tabs = removed(state.tabs, index);
  if (id !== state.activeTabId) return { ...state, tabs };
  const next = tabs[index] ?? tabs[index - 1] ?? null;
  return { tabs, activeTabId: next?.id ?? null };
}

/** Keeps only the given tab, active. A tab that is not open closes nothing. */
export function closeOthersIn(state: TabsState, id: string): TabsState {
  const kept = state.tabs.find((tab) => tab.id === id);
  if (!kept) return state;
  return { tabs: [kept], activeTabId: id };
}

/** Closes every tab of a connection; the active tab stays if it survives, else the first one left. */
export function closeConnectionIn(state: TabsState, connectionId: string): TabsState {
  const tabs = state.tabs.filter((tab) => tab.connection?.id !== connectionId);
  if (tabs.length === state.tabs.length) return state;
  const survived = tabs.some((tab) => tab.id === state.activeTabId);
  return { tabs, activeTabId: survived ? state.activeTabId : (tabs[0]?.id ?? null) };
}

/** Gives every tab of the connection the new reference (a renamed or re-addressed profile). */
export function renameConnectionIn(state: TabsState, ref: ConnectionRef): TabsState {
  if (!state.tabs.some((tab) => tab.connection?.id === ref.id)) return state;
  return { ...state, tabs: state.tabs.map((tab) => (tab.connection?.id === ref.id ? { ...tab, connection: ref } : tab)) };
}

/** Moves a tab to `index` in the strip, clamped to the strip's length without it. */
export function moveIn(state: TabsState, id: string, index: number): TabsState {
  const from = state.tabs.findIndex((tab) => tab.id === id);
  if (from < 0) return state;
  const rest = removed(state.tabs, from);
  const to = Math.min(Math.max(Math.trunc(index), 0), rest.length);
  if (to === from) return state;
  return { ...state, tabs: [...rest.slice(0, to), state.tabs[from], ...rest.slice(to)] };
}

/** Replaces a changeable field (`view` or `focus`) of one tab. */
export function updateIn(state: TabsState, id: string, change: Partial<Pick<Tab, "view" | "focus">>): TabsState {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index < 0) return state;
  return { ...state, tabs: replaced(state.tabs, index, { ...state.tabs[index], ...change }) };
}
