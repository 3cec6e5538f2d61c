import { useEffect, type RefObject } from "react";

/** Set on a table's scroller while it is scrolled sideways, away from its left edge. */
export const scrolledSidewaysAttribute = "data-scrolled-sideways";

/**
 * Keeps `scrolledSidewaysAttribute` on the scroller while it is scrolled sideways. The number column
 * sticks to the left only then: at the left edge a sticky cell sits where it would anyway, and every
 * sticky cell costs the engine a layer of its own, which a vertical scroll would make and drop for
 * each row it brings in and takes out.
 */
export function useScrolledSideways(container: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = container.current;
    if (!element) return;
    let sideways = false;
    const follow = () => {
      const now = element.scrollLeft > 0;
      if (now === sideways) return;
      sideways = now;
      element.toggleAttribute(scrolledSidewaysAttribute, now);
    };
    follow();
    element.addEventListener("scroll", follow, { passive: true });
    return () => element.removeEventListener("scroll", follow);
  }, [container]);
}
