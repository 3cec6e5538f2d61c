import { useConnectionsStore } from "../../data/connectionsStore";

/** Whether the connection's profile is read-only, following the profile list; false when not listed. */
export function useReadOnly(connectionId: string): boolean {
  return useConnectionsStore((state) => state.profiles.find((entry) => entry.id === connectionId)?.readOnly ?? false);
}
