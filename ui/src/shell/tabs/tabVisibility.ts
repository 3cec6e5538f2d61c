// Whether the view a component belongs to is on screen. Hidden tabs stay mounted, so their views keep
// their state, but nothing in them should fetch. The live data cache sits below the shell and can't
// read this context; a view hands `shown` to it as `useLive`'s `enabled` option.
import { createContext } from "react";

export interface TabVisibility {
  /** The tab is on screen: its pane is drawn, or it is the active tab of the single layout. */
  shown: boolean;
  /** The tab is the one keys and commands act on: the focused pane's, or the shown one in the single layout. */
  active: boolean;
}

/** Outside any tab (a side panel, a dialog) a component counts as shown. */
export const TabVisibilityContext = createContext<TabVisibility>({ shown: true, active: true });
