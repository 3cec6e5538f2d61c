import { useTabsStore } from "../shell/tabs/tabsStore";

/** The id of the active tab: a row is selected when the tab it opens is this one. */
export function useSelectedTabId(): string | null {
  return useTabsStore((state) => state.activeTabId);
}
