import { ArrowDown, ArrowUp } from "lucide-react";
import { cn } from "../cn";
import { numberColumnWidth, type Column, type SortState } from "./columns";

/** Height of the sticky header row. */
export const headerHeight = 30;

const headerCell =
  "sticky top-0 z-10 h-[30px] border-b border-line bg-panel px-2.5 py-0 text-left text-sm font-medium text-fg-2";

/** The column widths of a fixed-layout table. */
export function TableColumns<Row>({ columns, rowNumbers }: { columns: readonly Column<Row>[]; rowNumbers: boolean }) {
  return (
    <colgroup>
      {rowNumbers ? <col style={{ width: numberColumnWidth }} /> : null}
      {columns.map((column) => (
        <col key={column.id} style={{ width: column.width }} />
      ))}
    </colgroup>
  );
}

export function TableHeader<Row>({
  columns,
  rowNumbers,
  sort,
  manualSort,
  onSort,
}: {
  columns: readonly Column<Row>[];
  rowNumbers: boolean;
  sort: SortState;
  manualSort: boolean;
  onSort: (column: string) => void;
}) {
  return (
    <thead>
      <tr role="row" aria-rowindex={1}>
        {rowNumbers ? (
          <th role="columnheader" className={cn(headerCell, "left-0 z-20 px-1 text-right")}>
            #
          </th>
        ) : null}
        {columns.map((column) => {
          const sortable = manualSort || column.sortValue !== undefined;
          const direction = sort?.column === column.id ? (sort.desc ? "descending" : "ascending") : undefined;
          const Arrow = direction === "descending" ? ArrowDown : ArrowUp;
          return (
            <th
              key={column.id}
              role="columnheader"
              aria-sort={direction}
              title={column.title}
              onClick={sortable ? () => onSort(column.id) : undefined}
              className={cn(headerCell, sortable && "cursor-pointer select-none hover:text-fg")}
            >
              <span className={cn("flex min-w-0 items-center gap-1", column.align === "right" && "justify-end")}>
                <span className="truncate">{column.header}</span>
                {direction ? <Arrow aria-hidden="true" className="size-3 shrink-0 text-accent-text" /> : null}
              </span>
            </th>
          );
        })}
      </tr>
    </thead>
  );
}
