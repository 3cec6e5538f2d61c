import { Fragment, isValidElement, memo, type MouseEvent, type ReactElement, type ReactNode } from "react";
import { cn } from "../cn";
import type { Column, RowTone } from "./columns";
import { rowLayout } from "./rowLayout";
import "./table.css";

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

const cellClass = (column: { align?: "right"; mono?: boolean }): string =>
  cn("data-table-cell", column.align === "right" && "data-table-cell-right", column.mono === false && "data-table-cell-sans");

/**
 * A long table hands its row elements over to other rows when it jumps (see rowSlots), so one element
 * can show several rows in turn. Text simply changes; anything else a cell renders is keyed by its row,
 * so a component never carries its state over to another row.
 */
function cellContent(content: ReactNode, rowKey: string): ReactNode {
  return isValidElement(content) || Array.isArray(content) ? <Fragment key={rowKey}>{content}</Fragment> : content;
}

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
        <td role="gridcell" className="data-table-cell data-table-cell-number">
          {index + 1}
        </td>
      ) : null}
      {columns.map((column) => (
        <td key={column.id} role="gridcell" className={cellClass(column)}>
          {cellContent(column.cell(row, index), rowKey)}
        </td>
      ))}
    </tr>
  );
}

/** A body row; it renders again only when one of its props changes. */
// useVirtualRows finds rendered rows by their data-index.
export const TableRow = memo(TableRowView) as <Row>(props: TableRowProps<Row>) => ReactElement;
