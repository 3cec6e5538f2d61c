import type { ConnectionSummary } from "../../data/profiles";
import type { Tab } from "../tabs/tab";
import { activeTab, useTabsStore } from "../tabs/tabsStore";
import { useConnectionsStore, type UiSession } from "../../data/connectionsStore";
import { useConnectionColor } from "./useConnectionColor";

/** What the frame shows about the active tab: its connection, that connection's colour, session and profile. */
export interface ActiveContext {
  tab: Tab;
  connection: Tab["connection"];
  color: string;
  session?: UiSession;
  profile?: ConnectionSummary;
}

/** The active tab's context, or null when no tab is active. */
export function useActiveContext(): ActiveContext | null {
  const tab = useTabsStore(activeTab);
  const connectionId = tab?.connection?.id ?? null;
  const session = useConnectionsStore((state) => (connectionId === null ? undefined : state.sessions[connectionId]));
  const profiles = useConnectionsStore((state) => state.profiles);
  const color = useConnectionColor(connectionId);
  if (!tab) return null;
  const profile = connectionId === null ? undefined : profiles.find((entry) => entry.id === connectionId);
  return { tab, connection: tab.connection, color, session, profile };
}
