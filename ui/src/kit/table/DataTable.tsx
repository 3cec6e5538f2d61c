// The one table every list of broker objects is shown in. Windowing, selection and keys are our own:
// the rules for them (overscan, row heights, anchors, page size) are exact, and a table library's
// would differ from them in small ways everywhere.
import { useEffect, useLayoutEffect, useMemo, useRef, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { cn } from "../cn";
import { ContextMenu, type MenuEntry } from "../menus";
import { columnTracks, minimumTableWidth, rowMinWidth, type Column, type RowTone, type SortState } from "./columns";
import { columnTracksProperty, rowMinWidthProperty } from "./rowLayout";
import { noRowSlots, placeRows } from "./rowSlots";
import { choose, currentIndex, navigationTarget, type ChooseModifiers } from "./selection";
import { TableHeader, headerHeight } from "./TableHeader";
import { TableRow, type RowHandlers } from "./TableRow";
import { useScrolledSideways } from "./useScrolledSideways";
import { useTableSort } from "./useTableSort";
import { useVirtualRows } from "./useVirtualRows";

export interface DataTableProps<Row> {
  /** The rows, in the caller's order. */
  rows: readonly Row[];
  /** Kept the same array between renders, or every render sorts again. */
  columns: readonly Column<Row>[];
  rowKey: (row: Row) => string;
  /** Keys of the selected rows; the caller owns the selection. */
  selected?: ReadonlySet<string>;
  /** Without it rows can't be selected. `key` is the row acted on; null when all rows were selected. */
  onSelectionChange?: (selected: Set<string>, key: string | null) => void;
  /** Several rows may be selected. */
  multi?: boolean;
  /** Enter and double-click. */
  onOpen?: (row: Row) => void;
  /** Entries of the right-click menu for a row, given a copy of the selection. */
  menu?: (row: Row, selected: Set<string>) => MenuEntry[];
  /** Initial sort when the caller doesn't control it. */
  defaultSort?: SortState;
  /** Controlled sort; null is "no sort". */
  sort?: SortState;
  /** Told every new sort, controlled or not. */
  onSortChange?: (sort: SortState) => void;
  /** The caller sorts the rows itself; headers stay clickable. */
  manualSort?: boolean;
  rowTone?: (row: Row) => RowTone;
  /** Shown when there are no rows. */
  empty?: ReactNode;
  rowNumbers?: boolean;
  /** Selects the first row once, when rows first exist and nothing is selected. */
  selectFirst?: boolean;
  /** Key of a row to scroll to and select, once it is among the rows. */
  reveal?: string | null;
  /** For the scroll container. */
  className?: string;
  /** For the table. */
  "aria-label"?: string;
}

const noKeys: ReadonlySet<string> = new Set();

export function DataTable<Row>({
  rows,
  columns,
  rowKey,
  selected = noKeys,
  onSelectionChange,
  multi = false,
  onOpen,
  menu,
  defaultSort = null,
  sort: controlledSort,
  onSortChange,
  manualSort = false,
  rowTone,
  empty = "Nothing here.",
  rowNumbers = true,
  selectFirst = false,
  reveal,
  className,
  "aria-label": ariaLabel,
}: DataTableProps<Row>) {
  const container = useRef<HTMLDivElement>(null);
  const { sort, shown, cycle } = useTableSort(rows, columns, {
    sort: controlledSort,
    defaultSort,
    onSortChange,
    manualSort,
  });
  const shownKeys = useMemo(() => shown.map(rowKey), [shown, rowKey]);
  const virtual = useVirtualRows(container, shown.length, headerHeight);
  useScrolledSideways(container);

  // Event handlers read the latest props through this, so the rows' handlers never change.
  const anchor = useRef<string | null>(null);
  const latest = useRef({ shown, shownKeys, selected, onSelectionChange, multi, onOpen, reveal: virtual.reveal });
  latest.current = { shown, shownKeys, selected, onSelectionChange, multi, onOpen, reveal: virtual.reveal };
  const menuTarget = useRef<{ row: Row; selected: Set<string> } | null>(null);

  const chooser = useMemo(() => {
    /** Chooses a row by key; answers the selection it leads to (unchanged when rows can't be selected). */
    const chooseKey = (key: string, modifiers: ChooseModifiers): ReadonlySet<string> => {
      const { shownKeys, selected, onSelectionChange, multi } = latest.current;
      if (!onSelectionChange) return selected;
      const next = choose({ selected, anchor: anchor.current }, key, modifiers, shownKeys, multi);
      anchor.current = next.anchor;
      onSelectionChange(new Set(next.selected), key);
      return next.selected;
    };
    const handlers: RowHandlers = {
      press(event: MouseEvent, index: number) {
        if (event.button !== 0) return;
        const { shownKeys, multi } = latest.current;
        if (multi && event.shiftKey) {
          // Keeps the browser from selecting the text between the two rows; the table still takes focus.
          event.preventDefault();
          container.current?.focus({ preventScroll: true });
        }
        chooseKey(shownKeys[index], { toggle: event.ctrlKey || event.metaKey, shift: event.shiftKey });
      },
      open(index: number) {
        const { shown, onOpen } = latest.current;
        onOpen?.(shown[index]);
      },
      menu(index: number) {
        const { shown, shownKeys, selected } = latest.current;
        const key = shownKeys[index];
        const after = selected.has(key) ? selected : chooseKey(key, {});
        menuTarget.current = { row: shown[index], selected: new Set(after) };
      },
    };
    return { chooseKey, handlers };
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Keys typed into something inside a cell are that element's own.
    if (event.target !== event.currentTarget || shown.length === 0) return;
    const current = currentIndex({ selected, anchor: anchor.current }, shownKeys);
    if (multi && (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "a") {
      event.preventDefault();
      onSelectionChange?.(new Set(shownKeys), null);
      return;
    }
    if (event.key === "Enter") {
      if (current >= 0 && onOpen) onOpen(shown[current]);
      return;
    }
    const target = navigationTarget(event.key, current, shown.length);
    if (target === null) return;
    event.preventDefault();
    chooser.chooseKey(shownKeys[target], { shift: event.shiftKey });
    virtual.reveal(target);
  };

  // Once per table: the first time there are rows.
  const firstRowsSeen = useRef(false);
  useEffect(() => {
    if (firstRowsSeen.current || shownKeys.length === 0) return;
    firstRowsSeen.current = true;
    const { selected, onSelectionChange } = latest.current;
    if (!selectFirst || reveal != null || !onSelectionChange || selected.size > 0) return;
    chooser.chooseKey(shownKeys[0], {});
    // Only the first rows matter; later changes of the other inputs must not select again.
  }, [shownKeys]);

  useEffect(() => {
    if (reveal == null) return;
    const { shownKeys, selected, reveal: scrollTo } = latest.current;
    const index = shownKeys.indexOf(reveal);
    if (index < 0) return;
    scrollTo(index);
    if (!selected.has(reveal)) chooser.chooseKey(reveal, {});
  }, [reveal, rows.length, chooser]);

  // A long table keys its rows by the element that shows them (see rowSlots), so a jump reuses them.
  const placed = useRef(noRowSlots);
  const windowKeys = useMemo(() => shownKeys.slice(virtual.start, virtual.end), [shownKeys, virtual.start, virtual.end]);
  const slots = useMemo(
    () => (virtual.enabled ? placeRows(placed.current, windowKeys) : null),
    [virtual.enabled, windowKeys],
  );
  useLayoutEffect(() => {
    placed.current = slots ?? noRowSlots;
  }, [slots]);

  const tableStyle = useMemo(
    () => ({
      minWidth: minimumTableWidth(columns, rowNumbers),
      [columnTracksProperty]: columnTracks(columns, rowNumbers),
      [rowMinWidthProperty]: rowMinWidth(columns, rowNumbers),
    }),
    [columns, rowNumbers],
  );
  const scroller = (
    <div
      ref={container}
      tabIndex={0}
      data-slot="data-table"
      className={cn("relative min-h-0 overflow-auto outline-none scroll-pt-[30px]", className)}
      onKeyDown={onKeyDown}
      // Before the rows' own handlers: a right click that reaches no row opens an empty menu.
      onContextMenuCapture={() => {
        menuTarget.current = null;
      }}
    >
      <table
        role="grid"
        aria-label={ariaLabel}
        aria-rowcount={rows.length + 1}
        aria-multiselectable={multi || undefined}
        className="font-data block w-full"
        style={tableStyle}
      >
        <TableHeader columns={columns} rowNumbers={rowNumbers} sort={sort} manualSort={manualSort} onSort={cycle} />
        <tbody className="block">
          <Padding height={virtual.padTop} />
          {shown.slice(virtual.start, virtual.end).map((row, offset) => {
            const index = virtual.start + offset;
            const key = shownKeys[index];
            return (
              <TableRow
                key={slots ? slots.slots[offset] : key}
                row={row}
                rowKey={key}
                index={index}
                columns={columns}
                selected={selected.has(key)}
                tone={rowTone?.(row) ?? null}
                rowNumbers={rowNumbers}
                handlers={chooser.handlers}
              />
            );
          })}
          <Padding height={virtual.padBottom} />
        </tbody>
      </table>
      {rows.length === 0 ? <div className="px-2.5 py-3 text-sm text-fg-3">{empty}</div> : null}
    </div>
  );
  if (!menu) return scroller;
  return (
    <ContextMenu
      entries={() => {
        const target = menuTarget.current;
        return target ? menu(target.row, new Set(target.selected)) : [];
      }}
    >
      {scroller}
    </ContextMenu>
  );
}

/**
 * Stands in for the rows outside the window, keeping the scroll height right. A layer of its own that
 * draws nothing: it grows and shrinks on every frame of a scroll, which would otherwise repaint all the
 * space it covers around the rows.
 */
function Padding({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true" className="block will-change-transform">
      <td className="block" style={{ height, padding: 0, border: 0 }} />
    </tr>
  );
}
