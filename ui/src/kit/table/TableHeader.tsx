import { ArrowDown, ArrowUp } from "lucide-react";
import { memo } from "react";
import { cn } from "../cn";
import type { Column, SortState } from "./columns";
import { rowLayout } from "./rowLayout";

/** Height of the sticky header row. */
export const headerHeight = 30;

const headerCell = "box-content h-[30px] content-center border-b border-line bg-panel px-2.5 py-0 text-left text-sm font-medium text-fg-2";

function TableHeaderView<Row>({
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
    // The whole header sticks to the top as one block, which the engine keeps as a single layer.
    <thead className="sticky top-0 z-10 block">
      <tr role="row" aria-rowindex={1} className={rowLayout}>
        {rowNumbers ? (
          <th role="columnheader" className={cn(headerCell, "left-0 z-20 in-data-scrolled-sideways:sticky px-1 text-right")}>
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

// The header doesn't change while the table scrolls, which renders the table again each time the window moves.
export const TableHeader = memo(TableHeaderView) as typeof TableHeaderView;
