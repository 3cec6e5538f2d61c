import { useConnectionsStore } from "../../data/connectionsStore";

/** The user the connection's session logs in as; null without a session. */
export function useSessionUser(connectionId: string): string | null {
  return useConnectionsStore((state) => state.sessions[connectionId]?.user ?? null);
}
