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

type Width = Column<unknown>["width"];

const widthsOf = (columns: readonly { width?: Width }[], rowNumbers: boolean): Width[] => [
  ...(rowNumbers ? [numberColumnWidth] : []),
  ...columns.map((column) => column.width),
];

/**
 * The grid columns every row of the table lays its cells out on, sized as a fixed-layout table sizes
 * its columns: a width as given, the columns without one sharing what is left equally; when every
 * column has a width, the pixel widths share what is left in proportion to their size.
 */
export function columnTracks(columns: readonly { width?: Width }[], rowNumbers: boolean): string {
  const widths = widthsOf(columns, rowNumbers);
  const someFlexible = widths.includes(undefined);
  return widths
    .map((width) => {
      if (width === undefined) return "minmax(0, 1fr)";
      if (typeof width === "string") return width;
      return someFlexible ? `${width}px` : `minmax(${width}px, ${width}fr)`;
    })
    .join(" ");
}

/**
 * How wide a row must be at least for its cells: undefined when `minimumTableWidth` always suffices,
 * else the sum of the widths when CSS lengths are among them, since those may come to more than the
 * 120 px it counts for each (a fixed-layout table grows the same way). Percentages are shares of the
 * row itself and never make it wider.
 */
export function rowMinWidth(columns: readonly { width?: Width }[], rowNumbers: boolean): string | undefined {
  const widths = widthsOf(columns, rowNumbers);
  const lengths = widths.filter((width): width is string => typeof width === "string" && !width.trim().endsWith("%"));
  if (lengths.length === 0) return undefined;
  const pixels = widths.reduce<number>((sum, width) => sum + (typeof width === "number" ? width : 0), 0);
  return `calc(${[`${pixels}px`, ...lengths].join(" + ")})`;
}
