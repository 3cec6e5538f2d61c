// The stored part of the interface state: its defaults and how a stored entry is read and migrated.

export interface StoredUiState {
  sidebarWidth: number;
  inspectorWidth: number;
}

export const uiStateVersion = 1;

export const defaultSidebarWidth = 300;
export const defaultInspectorWidth = 380;

const defaults: StoredUiState = { sidebarWidth: defaultSidebarWidth, inspectorWidth: defaultInspectorWidth };

function isWidth(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/**
 * The widths of a stored `velmora-ui` entry (its `state` and `version`) merged over the defaults.
 * An entry from before version 1 gets the default side panel back when its width was missing or at
 * most 180. A width that isn't a finite number is dropped, so the default stands instead of a width
 * the frame couldn't draw.
 */
export function loadStoredUiState(state: unknown, version: unknown): StoredUiState {
  const stored = typeof state === "object" && state !== null ? (state as Record<string, unknown>) : {};
  const loaded: StoredUiState = { ...defaults };
  if (isWidth(stored.sidebarWidth)) loaded.sidebarWidth = stored.sidebarWidth;
  if (isWidth(stored.inspectorWidth)) loaded.inspectorWidth = stored.inspectorWidth;
  if (typeof version === "number" && version < uiStateVersion) {
    if (!isWidth(stored.sidebarWidth) || stored.sidebarWidth <= 180) loaded.sidebarWidth = defaultSidebarWidth;
  }
  return loaded;
}
