// FIXME: stands in for the workspace grid (tab strip and split panes) until it lands. Like the grid,
// it shows the welcome screen while there is no open session and no tab.
import { useSessionCount } from "./useSessionCount";
import { useTabsStore } from "./standIns";
import { WelcomeScreen } from "./WelcomeScreen";

export function WorkspaceGrid() {
  const sessionCount = useSessionCount();
  const tabCount = useTabsStore((state) => state.tabs.length);
  return sessionCount === 0 && tabCount === 0 ? <WelcomeScreen /> : null;
}
