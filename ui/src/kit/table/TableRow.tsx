import { memo, type MouseEvent, type ReactElement } from "react";
import { cn } from "../cn";
import type { Column, RowTone } from "./columns";
import { rowLayout } from "./rowLayout";

/** What a row reports back, by its position in the shown order; one object for the table's lifetime. */
export interface RowHandlers {
  press: (event: MouseEvent, index: number) => void;
  open: (index: number) => void;
  menu: (index: number) => void;
}

export interface TableRowProps<Row> {
  row: Row;
  rowKey: string;
  /** Position in the shown order, from 0. */
  index: number;
  columns: readonly Column<Row>[];
  selected: boolean;
  tone: RowTone;
  rowNumbers: boolean;
  handlers: RowHandlers;
}

const toneText: Record<Exclude<RowTone, null>, string> = {
  muted: "text-fg-3",
  warn: "text-warn",
  danger: "text-danger",
};

/**
 * Body cells: 24 px of content, centred as in a table cell, and a 1 px soft border; one line cut with an
 * ellipsis. Clipped rather than hidden: a hidden overflow makes every cell a scroll container of its
 * own, which the engine then sets up for each cell a scroll brings in.
 */
export const bodyCell =
  "box-content h-6 content-center overflow-clip text-ellipsis whitespace-nowrap border-b border-line-soft px-2.5 py-0";

/** The number cell; it sticks to the left only while the table is scrolled sideways (see useScrolledSideways). */
const numberCell = "left-0 in-data-scrolled-sideways:sticky bg-inherit px-1 text-right text-fg-3";

function TableRowView<Row>({ row, rowKey, index, columns, selected, tone, rowNumbers, handlers }: TableRowProps<Row>) {
  return (
    <tr
      role="row"
      data-index={index}
      data-key={rowKey}
      aria-rowindex={index + 2}
      aria-selected={selected}
      className={cn(rowLayout, selected ? "bg-sel-soft" : "bg-editor hover:bg-row-hover", tone && toneText[tone])}
      onMouseDown={(event) => handlers.press(event, index)}
      onDoubleClick={() => handlers.open(index)}
      onContextMenu={() => handlers.menu(index)}
    >
      {rowNumbers ? (
        // The sticky number cell takes the row's background, so cells scrolled under it stay hidden.
        <td role="gridcell" className={cn(bodyCell, numberCell)}>
          {index + 1}
        </td>
      ) : null}
      {columns.map((column) => (
        <td
          key={column.id}
          role="gridcell"
          className={cn(bodyCell, column.align === "right" && "text-right tabular-nums", column.mono === false && "font-sans text-base")}
        >
          {column.cell(row, index)}
        </td>
      ))}
    </tr>
  );
}

/** A body row; it renders again only when one of its props changes. */
// useVirtualRows finds rendered rows by their data-index.
export const TableRow = memo(TableRowView) as <Row>(props: TableRowProps<Row>) => ReactElement;
