import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { fullWindow, visibleWindow, windowingThreshold, type RowWindow, type Viewport } from "./visibleWindow";

/** Height of one tree item. */
export const treeItemHeight = 24;

/** Marks the element a windowed tree list scrolls in; the list may sit anywhere below it. */
export const treeScrollerAttribute = "data-tree-scroller";

/**
 * Windowing for a long list of tree items inside a scroller shared with other content (the Explorer's
 * groups). How far the list has scrolled past the scroller's top is rounded down to whole items, so a
 * scroll within one item renders nothing new.
 */
export function useTreeWindow(list: RefObject<HTMLElement | null>, count: number): RowWindow {
  const enabled = count > windowingThreshold;
  const [viewport, setViewport] = useState<Viewport>({ top: 0, height: 800 });
  const stored = useRef(viewport);

  useEffect(() => {
    const element = list.current;
    const scroller = element?.closest<HTMLElement>(`[${treeScrollerAttribute}]`);
    if (!enabled || !element || !scroller) return;
    const follow = () => {
      const passed = scroller.getBoundingClientRect().top - element.getBoundingClientRect().top;
      const clamped = Math.min(count * treeItemHeight, Math.max(0, passed));
      const top = Math.floor(clamped / treeItemHeight) * treeItemHeight;
      const height = scroller.clientHeight;
      // Compared here rather than in a state updater, which may still render once to find nothing new.
      if (stored.current.top === top && stored.current.height === height) return;
      stored.current = { top, height };
      setViewport(stored.current);
    };
    scroller.addEventListener("scroll", follow, { passive: true });
    // jsdom has no ResizeObserver; every engine the app runs in does.
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(follow);
    observer?.observe(scroller);
    if (scroller.firstElementChild) observer?.observe(scroller.firstElementChild);
    return () => {
      scroller.removeEventListener("scroll", follow);
      observer?.disconnect();
    };
  }, [list, count, enabled]);

  return useMemo(
    () => (enabled ? visibleWindow(count, treeItemHeight, viewport, null) : fullWindow(count)),
    [enabled, count, viewport],
  );
}
