// The administration feature: the admin tab's view and the dialogs that create users and virtual
// hosts, registered with the shell. Their code loads the first time they are shown.
import { registerObjectDialogs } from "../shell/dialogs/objectDialogs";
import { registerTabViews } from "../shell/tabs/tabViews";

registerTabViews({ admin: () => import("./AdminView") });

registerObjectDialogs({
  "create-user": () => import("./users/CreateUserDialog"),
  "create-vhost": () => import("./vhosts/CreateVhostDialog"),
  "create-policy": () => import("./policies/CreatePolicyDialog"),
  "create-upstream": () => import("./federation/CreateUpstreamDialog"),
  "create-shovel": () => import("./shovels/CreateShovelDialog"),
});
