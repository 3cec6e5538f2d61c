// Any JSON value as an expandable tree of keys and values with type tags. Children are rendered only
// while their row is expanded, so a large value costs only what is open.
import { ChevronRight } from "lucide-react";
import { memo, useState } from "react";
import { cn, dataFont } from "../cn";
import { isContainer, startsExpanded, tooltipAfter, treeEntries, typeTag, type TreeEntry } from "./typedTree";

export interface TypedTreeProps {
  value: unknown;
  /** How many levels start expanded (1: the top level only). */
  open?: number;
  className?: string;
}

const rowLook = "flex h-6 w-full min-w-0 items-center pr-2 text-left";
const indent = (depth: number) => ({ paddingLeft: 10 + 14 * depth });

function EntryName({ entry }: { entry: TreeEntry }) {
  return (
    <span className="shrink-0">
      {entry.isIndex ? <span className="text-fg-3">[{entry.name}]</span> : <span className="text-json-key">{entry.name}</span>}
      <span className="text-json-punct">:</span>
    </span>
  );
}

function ScalarValue({ value }: { value: unknown }) {
  if (value === null || value === undefined) return <span className="text-fg-3 italic">null</span>;
  if (typeof value === "boolean") return <span className="text-json-keyword">{String(value)}</span>;
  if (typeof value === "number") return <span className="text-json-number">{String(value)}</span>;
  return <span className="text-json-string">{String(value)}</span>;
}

function ValueText({ value }: { value: unknown }) {
  if (isContainer(value)) return <span className="text-fg-3">{Array.isArray(value) ? "[…]" : "{…}"}</span>;
  return <ScalarValue value={value} />;
}

function TypeTag({ value }: { value: unknown }) {
  return <span className="ml-auto shrink-0 pl-3 font-sans text-[10px] text-fg-3">{typeTag(value)}</span>;
}

function TreeRow({ entry, depth, open }: { entry: TreeEntry; depth: number; open: number }) {
  const children = treeEntries(entry.value);
  const [expanded, setExpanded] = useState(() => startsExpanded(depth, open));
  const content = (
    <>
      <EntryName entry={entry} />
      <span className="min-w-0 truncate pl-1.5">
        <ValueText value={entry.value} />
      </span>
      <TypeTag value={entry.value} />
    </>
  );

  if (children.length === 0) {
    const tooltip = typeof entry.value === "string" && entry.value.length > tooltipAfter ? entry.value : undefined;
    return (
      <div data-slot="tree-row" className={cn(rowLook, "select-text")} style={indent(depth)} title={tooltip}>
        <span className="w-4 shrink-0" />
        {content}
      </div>
    );
  }

  return (
    <>
      <button
        type="button"
        data-slot="tree-row"
        aria-expanded={expanded}
        className={cn(rowLook, "cursor-pointer outline-none hover:bg-row-hover focus-visible:bg-row-hover")}
        style={indent(depth)}
        onClick={() => setExpanded((now) => !now)}
      >
        <span className="flex w-4 shrink-0 items-center">
          <ChevronRight
            aria-hidden="true"
            className={cn("size-3 text-fg-3 transition-transform duration-100", expanded && "rotate-90")}
          />
        </span>
        {content}
      </button>
      {expanded ? <TreeRows entries={children} depth={depth + 1} open={open} /> : null}
    </>
  );
}

function TreeRows({ entries, depth, open }: { entries: TreeEntry[]; depth: number; open: number }) {
  return entries.map((entry) => <TreeRow key={entry.name} entry={entry} depth={depth} open={open} />);
}

export const TypedTree = memo(function TypedTree({ value, open = 1, className }: TypedTreeProps) {
  const entries = treeEntries(value);
  if (entries.length === 0) {
    return <div className={cn("text-sm text-fg-3", className)}>None</div>;
  }
  return (
    <div data-slot="typed-tree" className={cn(dataFont, "text-sm", className)}>
      <TreeRows entries={entries} depth={0} open={open} />
    </div>
  );
});
