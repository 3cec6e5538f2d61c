// FIXME: stand-ins for the stores the frame reads but doesn't own: the connections store with its
// admin section list, the live data cache and its pause switch. Each keeps the field and function
// names of the store it stands for, so when that store lands its import replaces this one. Until then
// no profiles are loaded and no session opens. The live data cache's `useLive` is not stood in for:
// nothing here fetches yet. Once it lands, a tab's view and the components inside it pass
// `useTabVisibility().shown` as its `enabled` option, so a hidden tab keeps its data but fetches nothing.
import { create } from "zustand";
import type { ConnectionSummary } from "../../data/profiles";
import type { ConnectResult } from "../../data/sessions";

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
  disconnect: (id: string) => Promise<void>;
  /** Disconnects the given profiles, or every connected one without an argument. */
  disconnectAll: (ids?: readonly string[]) => Promise<void>;
}

export const useConnectionsStore = create<ConnectionsState>()(() => ({
  profiles: [],
  profilesLoaded: false,
  sessions: {},
  connecting: {},
  connectErrors: {},
  connect: async () => {},
  disconnect: async () => {},
  disconnectAll: async () => {},
}));

/** The administration sections, in the order every list of them shows. */
export const adminSections: readonly { id: string; label: string }[] = [
  { id: "users", label: "Users" },
  { id: "vhosts", label: "Virtual hosts" },
  { id: "policies", label: "Policies" },
  { id: "limits", label: "Limits" },
  { id: "flags", label: "Feature flags" },
  { id: "federation", label: "Federation" },
  { id: "shovels", label: "Shovels" },
  { id: "definitions", label: "Definitions" },
];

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
