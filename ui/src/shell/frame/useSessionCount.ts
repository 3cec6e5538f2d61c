import { useConnectionsStore } from "../../data/connectionsStore";

/** The number of open sessions. */
export function useSessionCount(): number {
  return useConnectionsStore((state) => Object.keys(state.sessions).length);
}
