// Selection and keyboard arithmetic of the table, over the keys in shown order. Pure.

export interface ChooseModifiers {
  /** Ctrl, or Command on a Mac keyboard. */
  toggle?: boolean;
  shift?: boolean;
}

export interface SelectionState {
  selected: ReadonlySet<string>;
  anchor: string | null;
}

/**
 * The selection after choosing `key`: with `multi`, Ctrl toggles the key and Shift selects the range
 * from the anchor (which stays); otherwise the key alone. A toggled or single key becomes the anchor.
 */
export function choose(
  state: SelectionState,
  key: string,
  modifiers: ChooseModifiers,
  shownKeys: readonly string[],
  multi: boolean,
): SelectionState {
  if (multi && modifiers.toggle) {
    const selected = new Set(state.selected);
    if (selected.has(key)) selected.delete(key);
    else selected.add(key);
    return { selected, anchor: key };
  }
  if (multi && modifiers.shift && state.anchor !== null) {
    const from = shownKeys.indexOf(state.anchor);
    const to = shownKeys.indexOf(key);
    if (from >= 0 && to >= 0) {
      const [low, high] = from <= to ? [from, to] : [to, from];
      return { selected: new Set(shownKeys.slice(low, high + 1)), anchor: state.anchor };
    }
  }
  return { selected: new Set([key]), anchor: key };
}

/** The row the keyboard moves from: the anchor's, else the first selected key's that is shown, else -1. */
export function currentIndex(state: SelectionState, shownKeys: readonly string[]): number {
  if (state.anchor !== null) {
    const index = shownKeys.indexOf(state.anchor);
    if (index >= 0) return index;
  }
  for (const key of state.selected) {
    const index = shownKeys.indexOf(key);
    if (index >= 0) return index;
  }
  return -1;
}

/** Rows a Page Down or Page Up moves. */
export const pageRows = 20;

/**
 * Where a navigation key moves from row `current` (-1 for none) among `count` rows, clamped to the
 * rows; null for a key that doesn't move. Without a current row the relative keys go to the first.
 */
export function navigationTarget(key: string, current: number, count: number): number | null {
  const last = count - 1;
  const clamp = (index: number) => Math.min(last, Math.max(0, index));
  const relative = (step: number) => (current < 0 ? 0 : clamp(current + step));
  switch (key) {
    case "ArrowDown":
      return relative(1);
    case "ArrowUp":
      return relative(-1);
    case "PageDown":
      return relative(pageRows);
    case "PageUp":
      return relative(-pageRows);
    case "Home":
      return 0;
    case "End":
      return last;
    default:
      return null;
  }
}
