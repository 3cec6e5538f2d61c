// Which element shows which row of a long table's window. A row keeps its element while it stays in
// the window, and rows that come in get new ones, as with keys by row. Only when the window jumps to
// where none of its rows were shown do the new rows take the elements over, in order: the engine then
// changes their text rather than making, styling and laying out some fifty new rows at once. Taking
// them over on every move would not pay: the rows that stay would have to move behind or before them.

/** The window's rows by key and the element key each is shown with, in the same order. */
export interface RowSlots {
  readonly rowKeys: readonly string[];
  readonly slots: readonly string[];
  /** How many element keys have been handed out, so a new one is never one in use. */
  readonly issued: number;
}

export const noRowSlots: RowSlots = { rowKeys: [], slots: [], issued: 0 };

/** The element keys for a window of rows `rowKeys`, after `previous` was shown. */
export function placeRows(previous: RowSlots, rowKeys: readonly string[]): RowSlots {
  const shown = new Map<string, string>();
  previous.rowKeys.forEach((key, position) => shown.set(key, previous.slots[position]));
  const jumped = !rowKeys.some((key) => shown.has(key));
  let issued = previous.issued;
  const slots = rowKeys.map((key, position) => {
    const kept = jumped ? previous.slots[position] : shown.get(key);
    return kept ?? `row-${issued++}`;
  });
  return { rowKeys, slots, issued };
}
