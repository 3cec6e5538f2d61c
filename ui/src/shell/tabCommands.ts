// Commands on the open tabs that the global keys and the quick-open palette share.
import { toast } from "sonner";
import { invalidateLive } from "../data/liveCache";
import { openToSide, showTab } from "./panes/paneLayoutStore";
import { activeTab, useTabsStore } from "./tabs/tabsStore";
import { cycledTabIndex, refreshPrefix } from "./shortcuts";

/** Refetches the live data of the active tab's connection, or all of it for a tab without one. */
export function refreshActiveTab(): void {
  const tab = activeTab(useTabsStore.getState());
  const prefix = refreshPrefix(tab && { connectionId: tab.connection?.id ?? null });
  if (prefix !== null) invalidateLive(prefix);
}

/** Shows the next (+1) or previous (−1) tab of the strip, wrapping round. */
export function cycleTab(step: 1 | -1): void {
  const { tabs, activeTabId } = useTabsStore.getState();
  const index = cycledTabIndex(
    tabs.map((tab) => tab.id),
    activeTabId,
    step,
  );
  if (index !== null) showTab(tabs[index].id);
}

export function reportPanesFull(): void {
  toast.error("All four panes are in use", {
    description: "Close a pane, or drop the tab onto one to replace it.",
  });
}

/** Opens the active tab beside the others, or says why it can't. */
export function openActiveTabToSide(): void {
  const id = useTabsStore.getState().activeTabId;
  if (id !== null && !openToSide(id)) reportPanesFull();
}

export function closeActiveTab(): void {
  const { activeTabId, closeTab } = useTabsStore.getState();
  if (activeTabId !== null) closeTab(activeTabId);
}
