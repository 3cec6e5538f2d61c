// The application's global keys: one capturing listener on the window, ahead of every component.
import { useEffect } from "react";
import { useDialogStore } from "./dialogs/dialogStore";
import { setLayout } from "./panes/paneLayoutStore";
import { decideShortcut, isTextEntry, type ShortcutAction } from "./shortcuts";
import { closeActiveTab, cycleTab, openActiveTabToSide, refreshActiveTab } from "./tabCommands";
import { useUiStore } from "./uiStore";

/** The confirmation and the palette don't count: keys still work under them. */
function isDialogOpen(): boolean {
  const ui = useUiStore.getState();
  return ui.connectionDialog !== null || ui.importExportOpen || useDialogStore.getState().open !== null;
}

function run(action: ShortcutAction): void {
  const ui = useUiStore.getState();
  switch (action.kind) {
    case "refresh":
      return refreshActiveTab();
    case "cycleTab":
      return cycleTab(action.step);
    case "setLayout":
      return setLayout(action.layout);
    case "openToSide":
      return openActiveTabToSide();
    case "togglePalette":
      return ui.setPaletteOpen(!ui.paletteOpen);
    case "toggleExplorer":
      return ui.toggleSidePanel("explorer");
    case "newConnection":
      ui.setPaletteOpen(false);
      return ui.setConnectionDialog({ mode: "new" });
    case "closeTab":
      return closeActiveTab();
  }
}

export function onGlobalKeyDown(event: KeyboardEvent): void {
  const target = event.target instanceof Element ? event.target : null;
  const decision = decideShortcut(event, { dialogOpen: isDialogOpen(), inTextEntry: isTextEntry(target) });
  if (!decision) return;
  if (decision.preventDefault) event.preventDefault();
  if (decision.stopPropagation) event.stopPropagation();
  if (decision.action) run(decision.action);
}

/** Installs the global keys for the caller's lifetime. */
export function useGlobalShortcuts(): void {
  useEffect(() => {
    window.addEventListener("keydown", onGlobalKeyDown, true);
    return () => window.removeEventListener("keydown", onGlobalKeyDown, true);
  }, []);
}
