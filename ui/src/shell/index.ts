// What other parts of the interface use of the frame: its state, the theme, the tab commands that
// keys and the palette share, error reporting, the per-tab error box, and the tabs and panes that
// every view lives in.
export { useUiStore, type ConnectionDialog, type SidePanel, type UiState } from "./uiStore";
export { useThemeStore, toggleTheme } from "./themeStore";
export type { ThemeId } from "./theme";
export { cycleTab, refreshActiveTab, reportPanesFull } from "./tabCommands";
export { errorDetail, reportError } from "./errorReport";
export { TabErrorBoundary } from "./errors/TabErrorBoundary";
export { useActiveContext, type ActiveContext } from "./frame/useActiveContext";
export { useSessionCount } from "./frame/useSessionCount";
export { useConnectionColor } from "./frame/useConnectionColor";
export { isTextEntry } from "./shortcuts";
export { clampSidePanelWidth } from "./frame/sidePanelWidth";
export { tabId, tabKinds, type ConnectionRef, type Tab, type TabKind, type TabSpec } from "./tabs/tab";
export { useTabsStore, activeTab, recentTabIds, lastTabFor } from "./tabs/tabsStore";
export { openTab, showConnection, switchConnection, connectAll } from "./tabs/openTab";
export { tabTitle, tabSubtitle, exchangeLabel, adminSectionLabel } from "./tabs/tabTitles";
export { tabIcon } from "./tabs/tabIcons";
export type { TabViewProps } from "./tabs/tabViews";
export { useTabVisibility } from "./tabs/useTabVisibility";
export type { TabVisibility } from "./tabs/tabVisibility";
export { setLayout, showTab, openToSide, openInPane } from "./panes/paneLayoutStore";
export { layoutOrder, layouts, type PaneLayoutId } from "./panes/paneLayout";
