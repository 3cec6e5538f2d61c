// FIXME: stand-ins for the stores the frame reads but doesn't own: the connections store, the tab and
// split-pane stores, the live data cache and its pause switch. Each keeps the field and function names
// of the store it stands for, so when that store lands its import replaces this one. Until then the
// workspace is empty: no profiles loaded, no sessions, no tabs.
import { create } from "zustand";
import type { ConnectionSummary } from "../../data/profiles";
import type { ConnectResult } from "../../data/sessions";
import type { PaneLayoutId } from "../shortcuts";

/** A connected profile, as the connections store keeps it. */
export interface UiSession extends ConnectResult {
  connectionId: string;
}

interface ConnectionsState {
  profiles: ConnectionSummary[];
  profilesLoaded: boolean;
  sessions: Record<string, UiSession>;
  connecting: Record<string, true>;
  connectErrors: Record<string, string>;
  connect: (id: string) => Promise<void>;
}

export const useConnectionsStore = create<ConnectionsState>()(() => ({
  profiles: [],
  profilesLoaded: false,
  sessions: {},
  connecting: {},
  connectErrors: {},
  connect: async () => {},
}));

/** What a tab shows: the parts the frame reads. */
export interface Tab {
  id: string;
  kind: string;
  connection: { id: string; name: string; summary: string } | null;
  vhost: string | null;
  name: string | null;
}

export interface TabSpec {
  kind: string;
  vhost?: string | null;
  name?: string | null;
}

interface TabsState {
  tabs: Tab[];
  activeTabId: string | null;
  closeTab: (id: string) => void;
}

export const useTabsStore = create<TabsState>()(() => ({
  tabs: [],
  activeTabId: null,
  closeTab: () => {},
}));

export function activeTab(state: Pick<TabsState, "tabs" | "activeTabId">): Tab | null {
  return state.tabs.find((tab) => tab.id === state.activeTabId) ?? null;
}

export function openTab(_connectionId: string | null, _spec: TabSpec): void {}

/** Connects every profile that has no session. */
export function connectAll(): void {}

export function showTab(_tabId: string): void {}

export function setLayout(_layout: PaneLayoutId): void {}

/** Puts the tab beside the others; false when all four panes are in use. */
export function openToSide(_tabId: string): boolean {
  return true;
}

/** Marks every live entry whose key starts with the prefix stale. */
export function invalidateLive(_prefix: string): void {}

export const defaultIntervalMs = 5000;

interface PauseState {
  paused: boolean;
  lastBeat: number;
  setPaused: (paused: boolean) => void;
}

export const usePauseStore = create<PauseState>()((set) => ({
  paused: false,
  lastBeat: 0,
  setPaused: (paused) => set({ paused }),
}));
