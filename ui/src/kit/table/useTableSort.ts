import { useCallback, useMemo, useState } from "react";
import type { Column, SortState } from "./columns";
import { nextSort, sortRows } from "./sorting";

export interface TableSortOptions {
  /** Controlled sort; undefined leaves the table its own, starting at `defaultSort`. */
  sort?: SortState;
  defaultSort?: SortState;
  onSortChange?: (sort: SortState) => void;
  manualSort?: boolean;
}

export interface TableSort<Row> {
  sort: SortState;
  /** The rows in shown order; the same array until the rows, columns or sort change. */
  shown: readonly Row[];
  /** A click on a column's header. */
  cycle: (column: string) => void;
}

/** The current sort of a table (the caller's or its own) and the rows in that order. */
export function useTableSort<Row>(
  rows: readonly Row[],
  columns: readonly Column<Row>[],
  { sort: controlled, defaultSort = null, onSortChange, manualSort = false }: TableSortOptions,
): TableSort<Row> {
  const [own, setOwn] = useState<SortState>(defaultSort);
  const sort = controlled !== undefined ? controlled : own;
  // Keyed on the sort's fields, so a caller that builds an equal sort object each render doesn't re-sort.
  const column = sort?.column;
  const desc = sort?.desc;
  const shown = useMemo(
    () => sortRows(rows, columns, column === undefined ? null : { column, desc: desc ?? false }, manualSort),
    [rows, columns, column, desc, manualSort],
  );
  const cycle = useCallback(
    (clicked: string) => {
      const next = nextSort(sort, clicked);
      if (controlled === undefined) setOwn(next);
      onSortChange?.(next);
    },
    [sort, controlled, onSortChange],
  );
  return { sort, shown, cycle };
}
