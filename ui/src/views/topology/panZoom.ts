// The maths of the pannable, zoomable drawing: the content is drawn at (x, y) scaled by k from the
// top-left corner. No React.

export interface ViewState {
  k: number;
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export const initialView: ViewState = { k: 1, x: 12, y: 12 };
export const minScale = 0.15;
export const maxScale = 2.5;
const fitPadding = 24;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The view that shows the whole content in the area, scaled within [min, max]; null without sizes. */
export function fitView(area: Size, content: Size, min: number, max: number): ViewState | null {
  if (area.width <= 0 || area.height <= 0 || content.width <= 0 || content.height <= 0) return null;
  const k = clamp(Math.min((area.width - fitPadding) / content.width, (area.height - fitPadding) / content.height), min, max);
  const x = Math.max(12, (area.width - content.width * k) / 2);
  // A fit that keeps the drawing near full size sits a little higher, nearer the toolbar.
  const y = Math.max(4, (area.height - content.height * k) / 2 - (min >= 0.8 ? 20 : 0));
  return { k, x, y };
}

/** Scale 1, centred where the area is larger than the content. */
export function actualSizeView(area: Size, content: Size): ViewState {
  return { k: 1, x: Math.max(12, (area.width - content.width) / 2), y: Math.max(4, (area.height - content.height) / 2) };
}

/** Zooms by `factor` about a point of the area, which stays where it is. */
export function zoomAbout(view: ViewState, factor: number, point: { x: number; y: number }): ViewState {
  const k = clamp(view.k * factor, minScale, maxScale);
  const ratio = k / view.k;
  return { k, x: point.x - (point.x - view.x) * ratio, y: point.y - (point.y - view.y) * ratio };
}

/** The zoom factor of a wheel step; a delta in lines counts 16 px a line, Ctrl (a pinch) zooms faster. */
export function wheelFactor(delta: number, deltaMode: number, ctrl: boolean): number {
  const pixels = deltaMode === 1 ? delta * 16 : delta;
  return Math.exp(-pixels * (ctrl ? 0.01 : 0.0015));
}

/** The view after moving the pointer by (dx, dy) while dragging. */
export function panBy(view: ViewState, dx: number, dy: number): ViewState {
  return { ...view, x: view.x + dx, y: view.y + dy };
}

/** Whether a press has moved far enough to be a drag. */
export function isDrag(dx: number, dy: number): boolean {
  return Math.hypot(dx, dy) >= 4;
}

/** The distance and midpoint of two touch points. */
export function pinchOf(a: { x: number; y: number }, b: { x: number; y: number }) {
  return { distance: Math.hypot(a.x - b.x, a.y - b.y), mid: { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 } };
}
