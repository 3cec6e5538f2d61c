import { useConnectionsStore } from "../../data/connectionsStore";

export interface ProfileFlags {
  readOnly: boolean;
  production: boolean;
}

/** Whether the connection's profile is read-only and whether it is production; false when not listed. */
export function useProfileFlags(connectionId: string): ProfileFlags {
  const readOnly = useConnectionsStore((state) => state.profiles.find((entry) => entry.id === connectionId)?.readOnly ?? false);
  const production = useConnectionsStore(
    (state) => state.profiles.find((entry) => entry.id === connectionId)?.environment === "production",
  );
  return { readOnly, production };
}
