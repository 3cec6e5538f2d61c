// The root component: the frame with its workspace, then the hosts that float above it.
import { useEffect } from "react";
import { TooltipProvider, useContextMenuSuppression } from "./kit/menus";
import { ConnectionDialogsHost } from "./shell/dialogs";
import { AppFrame } from "./shell/frame/AppFrame";
import { PaletteHost } from "./shell/frame/PaletteHost";
import { SidePanelHost } from "./shell/frame/SidePanelHost";
import { SideStripe } from "./shell/frame/SideStripe";
import { StatusBar } from "./shell/frame/StatusBar";
import { Toaster } from "./shell/frame/Toaster";
import { Toolbar } from "./shell/frame/Toolbar";
import { WorkspaceGrid } from "./shell/panes/WorkspaceGrid";
import { exposeTabsToAutomation } from "./shell/tabs/automation";
import { useGlobalShortcuts } from "./shell/useGlobalShortcuts";

export function App() {
  useGlobalShortcuts();
  useContextMenuSuppression();
  useEffect(exposeTabsToAutomation, []);
  return (
    <TooltipProvider delayDuration={400}>
      <AppFrame toolbar={<Toolbar />} stripe={<SideStripe />} sidePanel={<SidePanelHost />} statusBar={<StatusBar />}>
        <WorkspaceGrid />
      </AppFrame>
      <PaletteHost />
      <ConnectionDialogsHost />
      <Toaster />
    </TooltipProvider>
  );
}
