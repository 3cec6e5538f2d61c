// How every part of the interface opens tabs, and the connection-level moves built on them.
import { useConnectionsStore } from "../../data/connectionsStore";
import type { ConnectionRef, TabSpec } from "./tab";
import type { OpenOptions } from "./tabState";
import { lastTabFor, useTabsStore } from "./tabsStore";

function connectionRef(connectionId: string | null): ConnectionRef | null {
  if (connectionId === null) return null;
  const profile = useConnectionsStore.getState().profiles.find((entry) => entry.id === connectionId);
  return profile ? { id: profile.id, name: profile.name, summary: profile.summary } : null;
}

/**
 * Opens (or activates) the tab of `spec` on a connection, which is looked up in the profile list;
 * no connection, or one that is not in the list, gives a tab without one. Answers the tab's id.
 */
export function openTab(connectionId: string | null, spec: Omit<TabSpec, "connection">, options?: OpenOptions): string {
  return useTabsStore.getState().open({ ...spec, connection: connectionRef(connectionId) }, options);
}

/** Activates the connection's last used tab, or opens its overview when it has none. */
export function showConnection(connectionId: string): void {
  const id = lastTabFor(connectionId);
  if (id !== null) useTabsStore.getState().activateTab(id);
  else openTab(connectionId, { kind: "overview" });
}

/** Connects first when needed; a connect that opens no session goes nowhere. */
export async function switchConnection(connectionId: string): Promise<void> {
  if (!useConnectionsStore.getState().sessions[connectionId]) {
    await useConnectionsStore.getState().connect(connectionId);
    if (!useConnectionsStore.getState().sessions[connectionId]) return;
  }
  showConnection(connectionId);
}

/** Starts a connect of every profile without a session, without waiting for any. */
export function connectAll(): void {
  const { profiles, sessions, connect } = useConnectionsStore.getState();
  for (const profile of profiles) {
    if (!sessions[profile.id]) void connect(profile.id);
  }
}
