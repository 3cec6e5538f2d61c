// How wide the side panel is drawn. The stored width stays as the user left it; only the shown
// width follows the window.

export const minSidePanelWidth = 180;
export const maxSidePanelWidth = 720;
export const resetSidePanelWidth = 300;
export const sidePanelKeyStep = 16;
/** Below this window width the side panel floats over the workspace instead of taking room from it. */
export const floatingSidePanelBelow = 960;

export function clampSidePanelWidth(width: number, windowWidth: number): number {
  const max = Math.max(minSidePanelWidth, Math.min(maxSidePanelWidth, 0.6 * windowWidth));
  return Math.round(Math.min(Math.max(minSidePanelWidth, width), max));
}
