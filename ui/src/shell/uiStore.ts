// The frame's shared interface state. Only the two widths are kept between runs, unclamped: the side
// panel and the inspector clamp them where they draw.
import { createPersistedStore } from "../data/store";
import {
  defaultInspectorWidth,
  defaultSidebarWidth,
  loadStoredUiState,
  uiStateVersion,
  type StoredUiState,
} from "./uiState";

export type SidePanel = "explorer" | "problems";

export interface ConnectionDialog {
  mode: "new" | "edit" | "duplicate";
  id?: string;
}

export interface UiState extends StoredUiState {
  sidePanel: SidePanel | null;
  connectionDialog: ConnectionDialog | null;
  importExportOpen: boolean;
  paletteOpen: boolean;
  setSidebarWidth: (width: number) => void;
  setInspectorWidth: (width: number) => void;
  setSidePanel: (panel: SidePanel | null) => void;
  /** Hides the side panel when `panel` is the one shown, else shows `panel`. */
  toggleSidePanel: (panel: SidePanel) => void;
  setConnectionDialog: (dialog: ConnectionDialog | null) => void;
  setImportExportOpen: (open: boolean) => void;
  setPaletteOpen: (open: boolean) => void;
}

export const useUiStore = createPersistedStore<UiState, StoredUiState>(
  (set) => ({
    sidebarWidth: defaultSidebarWidth,
    inspectorWidth: defaultInspectorWidth,
    sidePanel: "explorer",
    connectionDialog: null,
    importExportOpen: false,
    paletteOpen: false,
    setSidebarWidth: (sidebarWidth) => set({ sidebarWidth }),
    setInspectorWidth: (inspectorWidth) => set({ inspectorWidth }),
    setSidePanel: (sidePanel) => set({ sidePanel }),
    toggleSidePanel: (panel) => set((state) => ({ sidePanel: state.sidePanel === panel ? null : panel })),
    setConnectionDialog: (connectionDialog) => set({ connectionDialog }),
    setImportExportOpen: (importExportOpen) => set({ importExportOpen }),
    setPaletteOpen: (paletteOpen) => set({ paletteOpen }),
  }),
  {
    key: "velmora-ui",
    version: uiStateVersion,
    partialize: ({ sidebarWidth, inspectorWidth }) => ({ sidebarWidth, inspectorWidth }),
    load: loadStoredUiState,
  },
);
