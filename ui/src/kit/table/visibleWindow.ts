// The arithmetic of windowed lists: which rows to render and how much space stands in for the rest.
// Our own rather than a windowing library's, because the overscan, the fixed row heights and the
// expanded block under one row are exact rules that the table and the Explorer share.

/** Rows rendered above and below the visible ones. */
export const overscanRows = 12;

/** Lists up to this many rows render them all. */
export const windowingThreshold = 100;

export interface Viewport {
  top: number;
  height: number;
}

/** Extra height of `height` px right after row `index`, such as a row's opened detail. */
export interface ExpandedBlock {
  index: number;
  height: number;
}

export interface RowWindow {
  start: number;
  end: number;
  padTop: number;
  padBottom: number;
}

/** The whole list, no padding: what a list at or under the threshold renders. */
export function fullWindow(count: number): RowWindow {
  return { start: 0, end: count, padTop: 0, padBottom: 0 };
}

/** The first row at or below the viewport's top edge, counting the expanded block's height. */
function firstVisibleRow(rowHeight: number, top: number, expanded: ExpandedBlock | null): number {
  if (expanded) {
    const blockEnd = (expanded.index + 1) * rowHeight + expanded.height;
    if (top >= blockEnd) return Math.floor((top - expanded.height) / rowHeight);
    if (top >= (expanded.index + 1) * rowHeight) return expanded.index;
  }
  return Math.floor(top / rowHeight);
}

/** Rows `start` to `end` (exclusive) of `count`, with the padding that keeps the scroll height right. */
export function visibleWindow(
  count: number,
  rowHeight: number,
  viewport: Viewport,
  expanded: ExpandedBlock | null,
): RowWindow {
  // A viewport left below the rows (the list shrank while scrolled far down) would otherwise keep
  // the old scroll height as padding and show no rows at all; the browser then has nothing to clamp.
  const first = Math.min(firstVisibleRow(rowHeight, viewport.top, expanded), count);
  const start = Math.max(0, first - overscanRows);
  const end = Math.min(count, first + Math.ceil(viewport.height / rowHeight) + overscanRows);
  const blockHeight = expanded?.height ?? 0;
  let padTop = start * rowHeight;
  if (expanded && expanded.index < start) padTop += blockHeight;
  let padBottom = (count - end) * rowHeight;
  if (expanded && expanded.index >= end && expanded.index < count) padBottom += blockHeight;
  return { start, end, padTop, padBottom };
}
