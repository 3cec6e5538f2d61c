// What other parts of the interface use of the frame: its state, the theme, the tab commands that
// keys and the palette share, error reporting, and the per-tab error box.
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
