// The connections feature: the connection form and the import and export dialog, registered with the
// shell's dialog host. Each dialog's code is loaded the first time it opens.
import { useConnectionsStore } from "../data/connectionsStore";
import { exposeToAutomation } from "../shell/dialogs/automation";
import { registerConnectionDialogs } from "../shell/dialogs/connectionDialogs";
import { useUiStore, type ConnectionDialog } from "../shell/uiStore";

registerConnectionDialogs({
  form: () => import("./ConnectionForm"),
  edit: () => import("./EditConnectionDialog"),
  importExport: () => import("./ConnectionsImportExportDialog"),
});

declare global {
  interface VelmoraAutomationHooks {
    openConnectionDialog: (dialog: ConnectionDialog) => void;
    deleteConnection: (id: string) => Promise<void>;
    /** Reads the profile list again and connects the profile, as picking it in a list does. */
    connectProfile: (id: string) => Promise<void>;
  }
}

// The Explorer's connection menu is where editing, duplicating and deleting start; a page under
// automation can start them without it.
exposeToAutomation({
  openConnectionDialog: (dialog) => useUiStore.getState().setConnectionDialog(dialog),
  deleteConnection: (id) => useConnectionsStore.getState().deleteProfile(id),
  connectProfile: async (id) => {
    await useConnectionsStore.getState().refreshProfiles();
    await useConnectionsStore.getState().connect(id);
  },
});
