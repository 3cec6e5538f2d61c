// The right-click menu of a tab in the strip, read from the stores at the moment it opens.
import type { MenuEntry } from "../../kit/menus";
import { isSplit } from "../panes/paneLayout";
import { openInPane, openToSide, usePaneLayoutStore } from "../panes/paneLayoutStore";
import { reportPanesFull } from "../tabCommands";
import { useTabsStore } from "./tabsStore";

export function tabMenuEntries(tabId: string): MenuEntry[] {
  const tabs = useTabsStore.getState();
  const layout = usePaneLayoutStore.getState();
  const entries: MenuEntry[] = [
    { label: "Close", shortcut: "Ctrl W", onSelect: () => useTabsStore.getState().closeTab(tabId) },
    { label: "Close others", disabled: tabs.tabs.length < 2, onSelect: () => useTabsStore.getState().closeOtherTabs(tabId) },
    { label: "Close all", onSelect: () => useTabsStore.getState().closeAllTabs() },
    { separator: true },
    {
      label: "Open to the side",
      shortcut: "Ctrl \\",
      onSelect: () => {
        if (!openToSide(tabId)) reportPanesFull();
      },
    },
  ];
  if (!isSplit(layout)) return entries;
  layout.panes.forEach((shown, pane) => {
    if (shown === tabId) return;
    entries.push({
      label: `Open in pane ${pane + 1}${shown === null ? " (empty)" : ""}`,
      onSelect: () => openInPane(tabId, pane),
    });
  });
  return entries;
}
