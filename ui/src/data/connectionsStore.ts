// The interface's record of the saved profiles and of the sessions it opened on them. Every connect,
// disconnect, save, delete and test the user orders passes through here. Not persisted: a reload of
// the page starts with no session, while the native side keeps the ones it opened.
import { create } from "zustand";
import { commandApi } from "./commandApi";
import { dropLive } from "./liveCache";
import type { ConnectionProfileInput, ConnectionSummary, SecretBackendInfo } from "./profiles";
import type { ConnectResult, ConnectionTestResult } from "./sessions";

/** A connected profile: its id, then what `connect` answered. */
export interface UiSession extends ConnectResult {
  connectionId: string;
}

export interface ConnectionsState {
  /** The profile list as `list_connection_profiles` last answered it, in its order. */
  profiles: ConnectionSummary[];
  profilesLoaded: boolean;
  /** A profile list, save, delete or test is under way. */
  loading: boolean;
  /** Text of the last failed profile list, secret-backend, save, delete or test command. */
  error: string | null;
  /** By connection (profile) id. */
  sessions: Record<string, UiSession>;
  /** Profiles whose connect is under way. */
  connecting: Record<string, true>;
  /** Each profile's last failed connect, kept until its next connect starts. */
  connectErrors: Record<string, string>;
  secretBackend: SecretBackendInfo | null;
  lastTestResult: ConnectionTestResult | null;

  refreshProfiles: () => Promise<void>;
  loadSecretBackendInfo: () => Promise<void>;
  /** Rethrows a failed save, so the form can show it. */
  saveProfile: (input: ConnectionProfileInput) => Promise<void>;
  /** Disconnects a connected profile first; a failure lands in `error` only. */
  deleteProfile: (id: string) => Promise<void>;
  /** A test that ran and failed is an answer in `lastTestResult`, not an error. */
  testConnection: (input: ConnectionProfileInput) => Promise<void>;
  /** Success shows only as the profile's entry in `sessions`. */
  connect: (id: string) => Promise<void>;
  disconnect: (id: string) => Promise<void>;
  /** Disconnects the given profiles, or every connected one without an argument. */
  disconnectAll: (ids?: readonly string[]) => Promise<void>;
}

/** What the connections store asks of the open tabs; the shell registers it at start-up. */
export interface ConnectionTabHooks {
  /** Gives the connection's tabs its saved name and summary. */
  renameConnection: (ref: { id: string; name: string; summary: string }) => void;
  /** Closes every tab of the connection. */
  closeConnection: (connectionId: string) => void;
}

let tabHooks: ConnectionTabHooks = { renameConnection: () => {}, closeConnection: () => {} };

/** The tabs live above this layer, so the shell hands the store its two tab actions once. */
export function setConnectionTabHooks(hooks: ConnectionTabHooks): void {
  tabHooks = hooks;
}

/** The command's error value as text; for the program's commands, the error's display text. */
function failureText(error: unknown): string {
  return String(error);
}

function without<V>(map: Record<string, V>, key: string): Record<string, V> {
  if (!(key in map)) return map;
  const { [key]: _removed, ...rest } = map;
  return rest;
}

function uiSession(connectionId: string, answer: ConnectResult): UiSession {
  return {
    connectionId,
    sessionId: answer.sessionId,
    serverVersion: answer.serverVersion,
    managementVersion: answer.managementVersion,
    clusterName: answer.clusterName,
    erlangVersion: answer.erlangVersion,
    user: answer.user,
    tags: answer.tags,
    readOnly: answer.readOnly,
    amqp: answer.amqp,
  };
}

export const useConnectionsStore = create<ConnectionsState>()((set, get) => {
  const listed = (id: string) => get().profiles.some((profile) => profile.id === id);
  // How many deletes of each profile have started. A connect that ends after a delete of its profile
  // began must not leave a session open on a profile the user removed.
  const deletesStarted = new Map<string, number>();
  const deletesOf = (id: string) => deletesStarted.get(id) ?? 0;

  return {
    profiles: [],
    profilesLoaded: false,
    loading: false,
    error: null,
    sessions: {},
    connecting: {},
    connectErrors: {},
    secretBackend: null,
    lastTestResult: null,

    refreshProfiles: async () => {
      set({ loading: true, error: null });
      try {
        const profiles = await commandApi.listConnectionProfiles();
        set({ profiles, profilesLoaded: true, loading: false });
      } catch (error) {
        set({ error: failureText(error), loading: false });
      }
    },

    loadSecretBackendInfo: async () => {
      try {
        set({ secretBackend: await commandApi.secretBackendInfo() });
      } catch (error) {
        set({ error: failureText(error) });
      }
    },

    saveProfile: async (input) => {
      set({ loading: true, error: null });
      let saved: ConnectionSummary;
      try {
        saved = await commandApi.saveConnectionProfile(input);
      } catch (error) {
        set({ error: failureText(error), loading: false });
        throw error;
      }
      await get().refreshProfiles();
      tabHooks.renameConnection({ id: saved.id, name: saved.name, summary: saved.summary });
    },

    deleteProfile: async (id) => {
      deletesStarted.set(id, deletesOf(id) + 1);
      if (get().sessions[id]) await get().disconnect(id);
      set({ loading: true, error: null });
      try {
        await commandApi.deleteConnectionProfile(id);
      } catch (error) {
        set({ error: failureText(error), loading: false });
        return;
      }
      await get().refreshProfiles();
    },

    testConnection: async (input) => {
      set({ loading: true, error: null, lastTestResult: null });
      try {
        const lastTestResult = await commandApi.testConnection(input);
        set({ lastTestResult, loading: false });
      } catch (error) {
        set({ error: failureText(error), loading: false });
      }
    },

    connect: async (id) => {
      const { sessions, connecting, connectErrors } = get();
      if (sessions[id] || connecting[id]) return;
      set({ connecting: { ...connecting, [id]: true }, connectErrors: without(connectErrors, id) });
      const listedAtStart = listed(id);
      const deletesAtStart = deletesOf(id);
      const deletedMeanwhile = () => deletesOf(id) !== deletesAtStart || (listedAtStart && !listed(id));
      try {
        const answer = await commandApi.connect(id);
        if (deletedMeanwhile()) {
          // The profile is gone: close the session the native side just opened and keep nothing.
          commandApi.disconnect(answer.sessionId).catch(() => {});
        } else {
          set({ sessions: { ...get().sessions, [id]: uiSession(id, answer) } });
        }
      } catch (error) {
        if (!deletedMeanwhile()) set({ connectErrors: { ...get().connectErrors, [id]: failureText(error) } });
      } finally {
        set({ connecting: without(get().connecting, id) });
      }
    },

    disconnect: async (id) => {
      const session = get().sessions[id];
      if (!session) return;
      // Everything of the connection goes before the first await, so its views disappear at once and a
      // second disconnect finds nothing to do.
      tabHooks.closeConnection(id);
      dropLive(`${id}:`);
      set({ sessions: without(get().sessions, id) });
      try {
        await commandApi.disconnect(session.sessionId);
      } catch {
        // The interface has already forgotten the session.
      }
    },

    disconnectAll: async (ids) => {
      const { sessions, disconnect } = get();
      const chosen = (ids ?? Object.keys(sessions)).filter((id) => sessions[id]);
      await Promise.all(chosen.map((id) => disconnect(id)));
    },
  };
});

/** The profile's current session id, or null when it is not connected. */
export function sessionIdOf(connectionId: string): string | null {
  return useConnectionsStore.getState().sessions[connectionId]?.sessionId ?? null;
}

const connectErrorLabels: readonly [RegExp, string][] = [
  [/no password is saved|saved password .* is missing|asks for a password/i, "Needs password"],
  [/auth|credential|password|scram|unauthori[sz]ed|not authorized/i, "Auth failed"],
  [/time[sd]?[\s_-]?out|server selection|deadline/i, "Timed out"],
];

/** The short label of a connect failure; the whole text goes in its hover. */
export function classifyConnectError(text: string): string {
  return connectErrorLabels.find(([pattern]) => pattern.test(text))?.[1] ?? "Failed";
}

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
