// One row of the Explorer tree: 24 px high, indented by its depth, with the keys every row shares.
import { ChevronRight } from "lucide-react";
import { useId, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { cn } from "../kit/cn";
import type { MenuSubject } from "./menus";

export const rowHeight = 24;

/** Left padding of a row at a depth; notes inside the tree sit 22 px further in. */
export const rowIndent = (depth: number) => 6 + 16 * depth;

export interface TreeRowProps {
  depth: number;
  label: ReactNode;
  icon?: ReactNode;
  /** Undefined for a row that can't be expanded. */
  expanded?: boolean;
  /** Only group rows have a toggle apart from their activation; the chevron and the arrows call it. */
  onToggle?: () => void;
  onActivate?: () => void;
  onDoubleClick?: () => void;
  /** Extra keys, tried before the shared ones; answer true when handled. */
  onKey?: (event: KeyboardEvent<HTMLDivElement>) => boolean;
  selected?: boolean;
  title?: string;
  /** Content at the right edge. */
  right?: ReactNode;
  /** The row's context menu, read by the tree when the row is right-clicked. */
  menu?: MenuSubject;
  className?: string;
  slot?: string;
}

export function TreeRow({
  depth,
  label,
  icon,
  expanded,
  onToggle,
  onActivate,
  onDoubleClick,
  onKey,
  selected = false,
  title,
  right,
  menu,
  className,
  slot,
}: TreeRowProps) {
  const id = useId();
  const expandable = expanded !== undefined;
  const toggle = onToggle ?? onActivate;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Keys pressed on a button inside the row belong to that button.
    if (event.target !== event.currentTarget) return;
    if (onKey?.(event)) return;
    if (expandable && ((event.key === "ArrowRight" && !expanded) || (event.key === "ArrowLeft" && expanded))) {
      event.preventDefault();
      toggle?.();
      return;
    }
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onActivate?.();
    }
  };

  const onChevron = (event: MouseEvent) => {
    event.stopPropagation();
    toggle?.();
  };

  return (
    <div
      role="treeitem"
      aria-level={depth + 1}
      // The name is the label alone; what stands at the right (counts, status) describes the row.
      aria-labelledby={`${id}-label`}
      aria-describedby={right ? `${id}-right` : undefined}
      aria-expanded={expandable ? expanded : undefined}
      aria-selected={selected}
      tabIndex={0}
      title={title}
      data-slot={slot ?? "tree-row"}
      data-menu={menu ? JSON.stringify(menu) : undefined}
      onClick={onActivate}
      onDoubleClick={onDoubleClick}
      onKeyDown={onKeyDown}
      style={{ paddingLeft: rowIndent(depth), height: rowHeight }}
      className={cn(
        "group/row flex cursor-default items-center gap-1.5 pr-1.5 text-sm whitespace-nowrap select-none outline-none",
        "hover:bg-row-hover focus-visible:outline-1 focus-visible:-outline-offset-1 focus-visible:outline-accent",
        selected && "bg-sel-soft text-fg hover:bg-sel-soft",
        className,
      )}
    >
      <span className="flex size-4 shrink-0 items-center justify-center">
        {expandable ? (
          <ChevronRight
            aria-hidden="true"
            data-slot="tree-chevron"
            onClick={onChevron}
            className={cn("size-3.5 text-fg-3 transition-transform duration-100", expanded && "rotate-90")}
          />
        ) : null}
      </span>
      {icon}
      <span id={`${id}-label`} className="min-w-0 flex-1 truncate">
        {label}
      </span>
      {right ? (
        <span id={`${id}-right`} className="flex shrink-0 items-center">
          {right}
        </span>
      ) : null}
    </div>
  );
}

/** A note inside the tree (loading, empty, errors), 22 px further in than rows of its depth. */
export function TreeNote({ depth, children, tone }: { depth: number; children: ReactNode; tone?: "danger" }) {
  return (
    <div
      role="none"
      data-slot="tree-note"
      style={{ paddingLeft: rowIndent(depth) + 22, minHeight: rowHeight }}
      className={cn("flex items-center pr-2 text-xs", tone === "danger" ? "text-danger" : "text-fg-3")}
    >
      <span className="min-w-0 break-words">{children}</span>
    </div>
  );
}
