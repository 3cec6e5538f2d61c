// How wide the row inspector may be made, and when it gives up its width to sit below the list.

export const minInspectorWidth = 280;
export const maxInspectorWidth = 640;
export const resetInspectorWidth = 380;
export const inspectorKeyStep = 16;
/** In a window this wide or narrower the inspector sits below the list at the full width. */
export const stackedInspectorUpTo = 960;

export function clampInspectorWidth(width: number): number {
  return Math.round(Math.min(maxInspectorWidth, Math.max(minInspectorWidth, width)));
}

export function isStackedWindow(windowWidth: number): boolean {
  return windowWidth <= stackedInspectorUpTo;
}
