import { useCallback, useEffect, useReducer, useRef, useState, type RefObject } from "react";
import {
  fullWindow,
  visibleWindow,
  windowingThreshold,
  type ExpandedBlock,
  type RowWindow,
  type Viewport,
} from "./visibleWindow";

/** The attribute that marks a rendered body row with its position in the list. */
export const rowIndexAttribute = "data-index";

/** Row height until a rendered row can be measured: 24 px cells and their 1 px border. */
export const assumedRowHeight = 25;

export interface VirtualRows extends RowWindow {
  /** Whether only a window of the rows is rendered. */
  enabled: boolean;
  /** Scrolls the container the least that brings row `index` fully into view below the header. */
  reveal: (index: number) => void;
}

function sameWindow(a: RowWindow, b: RowWindow): boolean {
  return a.start === b.start && a.end === b.end && a.padTop === b.padTop && a.padBottom === b.padBottom;
}

/** The first rendered body row that has a height, which is 0 while the table isn't laid out. */
function measureRowHeight(container: HTMLElement): number | null {
  for (const row of container.querySelectorAll(`[${rowIndexAttribute}]`)) {
    const height = row.getBoundingClientRect().height;
    if (height > 0) return height;
  }
  return null;
}

/**
 * Windowing for a table in a scroll container with a sticky header of `headerHeight` px. Lists of up
 * to 100 rows are rendered whole; longer ones render the rows in view and 12 on each side, with
 * padding standing in for the others. Rendered body rows carry `data-index`.
 */
export function useVirtualRows(
  container: RefObject<HTMLElement | null>,
  count: number,
  headerHeight: number,
  expanded: ExpandedBlock | null = null,
): VirtualRows {
  const enabled = count > windowingThreshold;
  const [rowHeight, setRowHeight] = useState(assumedRowHeight);
  // The viewport follows every scroll, but the table renders again only when that moves the window:
  // a scroll within one row, or a held-down scroll between two frames, changes nothing on the page.
  const viewport = useRef<Viewport>({ top: 0, height: 800 });
  const [, windowMoved] = useReducer((moves: number) => moves + 1, 0);

  const expandedIndex = expanded?.index;
  const expandedHeight = expanded?.height;
  const block = expandedIndex === undefined ? null : { index: expandedIndex, height: expandedHeight ?? 0 };
  const rowWindow = enabled ? visibleWindow(count, rowHeight, viewport.current, block) : fullWindow(count);
  const shown = useRef({ rowWindow, count, rowHeight, block });
  shown.current = { rowWindow, count, rowHeight, block };

  useEffect(() => {
    const element = container.current;
    if (!enabled || !element) return;
    const follow = (height: number) => {
      viewport.current = { top: element.scrollTop, height };
      const { rowWindow, count, rowHeight, block } = shown.current;
      if (!sameWindow(rowWindow, visibleWindow(count, rowHeight, viewport.current, block))) windowMoved();
    };
    // The height changes only with the container's size, so a scroll reads nothing but the scroll top.
    const onScroll = () => follow(viewport.current.height);
    element.addEventListener("scroll", onScroll, { passive: true });
    // jsdom has no ResizeObserver; every engine the app runs in does.
    const observer =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver(() => {
            const measured = measureRowHeight(element);
            if (measured !== null) setRowHeight(measured);
            follow(element.clientHeight);
          });
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", onScroll);
      observer?.disconnect();
    };
  }, [container, enabled]);

  // reveal stays the same function, so rows and effects that hold it don't change with every scroll.
  const latest = useRef({ enabled, rowHeight, headerHeight, expanded });
  latest.current = { enabled, rowHeight, headerHeight, expanded };
  const reveal = useCallback(
    (index: number) => {
      const element = container.current;
      if (!element) return;
      const span = rowSpan(element, index, latest.current);
      if (!span) return;
      const visibleHeight = element.clientHeight - latest.current.headerHeight;
      if (span.top < element.scrollTop) element.scrollTop = span.top;
      else if (span.bottom > element.scrollTop + visibleHeight) element.scrollTop = span.bottom - visibleHeight;
    },
    [container],
  );

  return { enabled, ...rowWindow, reveal };
}

/**
 * Where row `index` lies in the scrolled content below the header: computed from the row height when
 * windowing (the row may not be rendered), measured from the rendered row otherwise.
 */
function rowSpan(
  element: HTMLElement,
  index: number,
  state: { enabled: boolean; rowHeight: number; headerHeight: number; expanded: ExpandedBlock | null },
): { top: number; bottom: number } | null {
  if (state.enabled) {
    const block = state.expanded && index > state.expanded.index ? state.expanded.height : 0;
    const top = index * state.rowHeight + block;
    return { top, bottom: top + state.rowHeight };
  }
  const row = element.querySelector(`[${rowIndexAttribute}="${index}"]`);
  if (!row) return null;
  const rowBox = row.getBoundingClientRect();
  const origin = element.getBoundingClientRect().top - element.scrollTop + state.headerHeight;
  return { top: rowBox.top - origin, bottom: rowBox.bottom - origin };
}
