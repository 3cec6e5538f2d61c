// What each palette action does, read against the state at the moment it is chosen.
import { toast } from "sonner";
import { commandApi } from "../data/commandApi";
import { useConnectionsStore } from "../data/connectionsStore";
import { errorText } from "../data/errorText";
import { openDialog } from "../shell/dialogs";
import { setLayout } from "../shell/panes/paneLayoutStore";
import { openActiveTabToSide, refreshActiveTab } from "../shell/tabCommands";
import { connectAll, openTab } from "../shell/tabs/openTab";
import { activeTab, useTabsStore } from "../shell/tabs/tabsStore";
import { toggleTheme } from "../shell/themeStore";
import { useUiStore } from "../shell/uiStore";
import { contextConnection, publishContextData, type PaletteActionId } from "./paletteActions";

function currentContext() {
  const tab = activeTab(useTabsStore.getState());
  const context = contextConnection(tab, Object.keys(useConnectionsStore.getState().sessions));
  return { tab, context };
}

export async function openLogsFolder(): Promise<void> {
  try {
    await commandApi.openLogDir();
  } catch (error) {
    toast.error("Couldn't open the logs folder", { description: errorText(error) });
  }
}

export function runPaletteAction(id: PaletteActionId): void {
  const ui = useUiStore.getState();
  const { tab, context } = currentContext();
  switch (id) {
    case "new-connection":
      return ui.setConnectionDialog({ mode: "new" });
    case "global":
      openTab(null, { kind: "global" });
      return;
    case "connect-all":
      return connectAll();
    case "disconnect":
      if (context) void useConnectionsStore.getState().disconnect(context.connectionId);
      return;
    case "create-vhost":
    case "create-user":
    case "create-policy":
    case "create-queue":
    case "create-exchange":
      if (context) openDialog(id, { connectionId: context.connectionId, vhost: context.vhost ?? undefined });
      return;
    case "publish":
      if (context) openDialog("publish", { connectionId: context.connectionId, vhost: context.vhost ?? undefined, ...publishContextData(tab, context) });
      return;
    case "refresh":
      return refreshActiveTab();
    case "open-to-side":
      return openActiveTabToSide();
    case "theme":
      return toggleTheme();
    case "toggle-explorer":
      return ui.toggleSidePanel("explorer");
    case "problems":
      return ui.setSidePanel("problems");
    case "import-export":
      return ui.setImportExportOpen(true);
    case "open-logs":
      void openLogsFolder();
      return;
    default:
      if (id.startsWith("layout-")) setLayout(id.slice("layout-".length) as Parameters<typeof setLayout>[0]);
  }
}
