// What a table is described with: its columns, sort and row tones, and the widths they add up to.
import type { ReactNode } from "react";

/** A value a column sorts by; missing values (null, undefined, NaN) sort after all others. */
export type SortValue = string | number | boolean | null | undefined;

/** One column of a `DataTable`. */
export interface Column<Row> {
  /** Identity; the sort refers to it. */
  id: string;
  header: ReactNode;
  cell: (row: Row, index: number) => ReactNode;
  /** Makes the column sortable. */
  sortValue?: (row: Row) => SortValue;
  /** Pixels, or any CSS length. */
  width?: number | string;
  /** Right-aligned, with tabular figures. */
  align?: "right";
  /** False switches the cell from the data font to the sans font at 13 px. */
  mono?: boolean;
  /** Tooltip of the header. */
  title?: string;
}

/** The table's sort: one column, ascending or descending; null for the caller's order. */
export type SortState = { column: string; desc: boolean } | null;

export type RowTone = "muted" | "warn" | "danger" | null;

/** Width of the row number column. */
export const numberColumnWidth = 44;

/**
 * The width the table keeps at least, so narrow views scroll sideways instead of squeezing columns:
 * a pixel width as is, a missing one as 200 and a CSS length as 120, plus the number column.
 */
export function minimumTableWidth(columns: readonly Pick<Column<unknown>, "width">[], rowNumbers: boolean): number {
  let sum = rowNumbers ? numberColumnWidth : 0;
  for (const { width } of columns) {
    if (typeof width === "number") sum += width;
    else if (width === undefined) sum += 200;
    else sum += 120;
  }
  return sum;
}
