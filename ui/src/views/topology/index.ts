// The topology tab, registered with the shell's tab strip; its code loads the first time one opens.
import { registerTabViews } from "../../shell/tabs/tabViews";

registerTabViews({ topology: () => import("./TopologyView") });
