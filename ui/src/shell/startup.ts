// What the frame sets up once per page, before the first render: the connections store closes and
// renames a connection's tabs through the tabs store (which it can't import), and the saved profiles
// and the secret store's kind are loaded so the welcome screen lists the profiles from the start.
import { setConnectionTabHooks, useConnectionsStore } from "../data/connectionsStore";
import { useTabsStore } from "./tabs/tabsStore";

export function startConnections(): void {
  setConnectionTabHooks({
    renameConnection: (ref) => useTabsStore.getState().renameConnection(ref),
    closeConnection: (connectionId) => useTabsStore.getState().closeConnection(connectionId),
  });
  const { refreshProfiles, loadSecretBackendInfo } = useConnectionsStore.getState();
  void refreshProfiles();
  void loadSecretBackendInfo();
}
