import { useContext } from "react";
import { TabVisibilityContext, type TabVisibility } from "./tabVisibility";

/** Whether the caller's tab is shown and active; outside a tab, both. */
export function useTabVisibility(): TabVisibility {
  return useContext(TabVisibilityContext);
}
