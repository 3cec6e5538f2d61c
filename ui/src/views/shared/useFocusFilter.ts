import { useEffect, useRef } from "react";
import { literalFilter } from "./listQuery";

/**
 * Puts a tab's new focus into its filter, matching itself literally. The first focus is the filter's
 * initial text already; only later changes (the tab asked to show another object) replace the text.
 */
export function useFocusFilter(focus: string | null, setFilter: (text: string) => void): void {
  const seen = useRef(focus);
  useEffect(() => {
    if (focus === seen.current) return;
    seen.current = focus;
    if (focus !== null) setFilter(literalFilter(focus));
  }, [focus, setFilter]);
}
