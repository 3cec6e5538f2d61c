import { useEffect, type RefObject } from "react";
import { activeTab, useTabsStore } from "../shell/tabs/tabsStore";
import { explorerStore } from "./explorerStore";

/**
 * Whenever the active tab changes, opens the nodes on the way to its object and, on the next frame,
 * scrolls its row into view within the tree.
 */
export function useRevealActiveTab(scroller: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    let frame = 0;
    const reveal = (id: string | null) => {
      const tab = id === null ? null : activeTab(useTabsStore.getState());
      if (!tab) return;
      explorerStore.getState().reveal(tab);
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        scroller.current?.querySelector<HTMLElement>('[aria-selected="true"]')?.scrollIntoView({ block: "nearest" });
      });
    };
    reveal(useTabsStore.getState().activeTabId);
    const unsubscribe = useTabsStore.subscribe((state, previous) => {
      if (state.activeTabId !== previous.activeTabId) reveal(state.activeTabId);
    });
    return () => {
      unsubscribe();
      cancelAnimationFrame(frame);
    };
  }, [scroller]);
}
