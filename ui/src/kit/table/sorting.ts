// Sorting of table rows: the value comparison, the shown order and the header click cycle. Pure.
import type { Column, SortState, SortValue } from "./columns";

// Natural order: "item2" before "item10"; "a" equals "A" and "é" equals "e".
const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

/**
 * NaN counts as missing: compared by difference it would be "equal" to every number, which breaks the
 * order's transitivity and lets one NaN scramble a whole column.
 */
function isMissing(value: SortValue): value is null | undefined {
  return value === null || value === undefined || (typeof value === "number" && Number.isNaN(value));
}

/** Orders two sort values ascending; missing values go after all others. */
export function compareValues(a: SortValue, b: SortValue): number {
  const aMissing = isMissing(a);
  const bMissing = isMissing(b);
  if (aMissing || bMissing) return aMissing === bMissing ? 0 : aMissing ? 1 : -1;
  if (typeof a === "number" && typeof b === "number") {
    // By sign rather than a - b, which is NaN for two equal infinities.
    return a < b ? -1 : a > b ? 1 : 0;
  }
  return collator.compare(String(a), String(b));
}

/**
 * The rows in shown order: the caller's order without a sort, under `manualSort`, or when the sorted
 * column can't sort; otherwise a stable ascending sort, reversed for descending (which puts missing
 * values first). Each row's value is read once.
 */
export function sortRows<Row>(
  rows: readonly Row[],
  columns: readonly Column<Row>[],
  sort: SortState,
  manualSort: boolean,
): readonly Row[] {
  if (!sort || manualSort) return rows;
  const sortValue = columns.find((column) => column.id === sort.column)?.sortValue;
  if (!sortValue) return rows;
  const keyed = rows.map((row) => ({ row, value: sortValue(row) }));
  keyed.sort((a, b) => compareValues(a.value, b.value));
  if (sort.desc) keyed.reverse();
  return keyed.map((entry) => entry.row);
}

/** The sort after a click on a column's header: ascending, then descending, then none. */
export function nextSort(current: SortState, column: string): SortState {
  if (!current || current.column !== column) return { column, desc: false };
  if (!current.desc) return { column, desc: true };
  return null;
}
