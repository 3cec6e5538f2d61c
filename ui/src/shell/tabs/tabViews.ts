// Where the tab strip gets the view of each kind. The views belong to the features above the shell,
// so each feature registers its own while the page starts; a kind without a view shows a placeholder.
import type { ComponentType } from "react";
import { createRegistry } from "../registry";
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

const tabViewSources = createRegistry<TabKind, TabViewLoader>("The view of tab kind");

/** Called by a feature's index with the loaders of its views; a kind registered twice throws. */
export const registerTabViews = tabViewSources.register;

/** The loader registered for a kind, if any. */
export const tabViewSource = tabViewSources.lookup;
