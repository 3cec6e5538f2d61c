// The checks every write and destructive action makes against the connection's profile list entry.
import type { ConnectionSummary } from "../../data/profiles";
import { destructiveRequest, type DestructiveAction } from "./confirmRequest";
import { confirm } from "./confirmStore";
import { useConnectionsStore } from "../../data/connectionsStore";

/** The connection's profile list entry, or undefined when it is not in the list. */
export function profileEntry(profiles: readonly ConnectionSummary[], connectionId: string): ConnectionSummary | undefined {
  return profiles.find((profile) => profile.id === connectionId);
}

/** Whether the connection's profile is read-only; false for a connection not in the list. */
export function isReadOnly(connectionId: string): boolean {
  return profileEntry(useConnectionsStore.getState().profiles, connectionId)?.readOnly ?? false;
}

/**
 * Asks before a destructive action, as a danger question; on a connection with typed confirmation the
 * user has to type `guard` (default: the connection's name) first.
 */
export function confirmDestructive(connectionId: string, action: DestructiveAction): Promise<boolean> {
  const profile = profileEntry(useConnectionsStore.getState().profiles, connectionId);
  return confirm(destructiveRequest(profile, action));
}
