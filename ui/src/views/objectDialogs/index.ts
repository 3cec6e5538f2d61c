// The dialogs that create, delete and purge queues and create and delete exchanges and bindings,
// registered with the shell's dialog host. Each dialog's code loads the first time it opens.
import { registerObjectDialogs } from "../../shell/dialogs/objectDialogs";

registerObjectDialogs({
  "create-queue": () => import("./CreateQueueDialog"),
  "delete-queue": () => import("./DeleteQueueDialog"),
  "purge-queue": () => import("./PurgeQueueDialog"),
  "create-exchange": () => import("./CreateExchangeDialog"),
  "delete-exchange": () => import("./DeleteExchangeDialog"),
  "create-binding": () => import("./CreateBindingDialog"),
});
