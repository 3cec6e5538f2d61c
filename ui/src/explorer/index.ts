// The Explorer: the side panel's tree of connections and broker objects, its search, and the object
// menus and panel parts other features reuse.
import { registerFeatureSources } from "../shell/frame/featureSources";
import { ExplorerPanel } from "./ExplorerPanel";

registerFeatureSources({ explorer: ExplorerPanel });

export { ExplorerPanel } from "./ExplorerPanel";
export { explorerStore, type ExplorerState } from "./explorerStore";
export { connectionMenu, environmentMenu, exchangeMenu, queueMenu, vhostMenu } from "./menus";
export { PanelHeader } from "./PanelHeader";
export { PanelWarning } from "./PanelWarning";
