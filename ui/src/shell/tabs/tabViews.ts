// Where the tab strip gets the view of each kind. The views belong to the features above the shell,
// so the entry hands them in; a kind without a view shows a placeholder.
import type { ComponentType } from "react";
import type { Tab, TabKind } from "./tab";

/** What every tab view receives. */
export interface TabViewProps {
  tab: Tab;
  /** On screen; a view that isn't fetches nothing. */
  shown: boolean;
  /** The tab keys and commands act on. */
  active: boolean;
}

/** Loads a view's code on first use. */
export type TabViewLoader = () => Promise<{ default: ComponentType<TabViewProps> }>;

// FIXME: filled in as the views land (all clusters, cluster overview, topology, nodes, connections and
// channels, queue and exchange lists, the queue and exchange views, administration); until then every
// kind shows its placeholder.
export const tabViewSources: Partial<Record<TabKind, TabViewLoader>> = {};
