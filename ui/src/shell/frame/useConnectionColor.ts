import { colorOfConnection } from "../../kit/connectionColor";
import { useConnectionsStore } from "../../data/connectionsStore";

/**
 * The colour that marks a connection: `neutralColor` for no connection, else the profile's stored
 * colour, or the swatch its id picks when it has none or is not in the profile list.
 */
export function useConnectionColor(connectionId: string | null): string {
  return useConnectionsStore((state) => colorOfConnection(connectionId, state.profiles));
}
