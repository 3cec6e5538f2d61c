// A JSON value as collapsible lines, the way it is written: keys quoted, commas between entries.
// Children are rendered only while their parent is open, so a large payload costs what is open.
import { memo, useState, type ReactNode } from "react";
import { cn, dataFont } from "../kit/cn";
import { closedText, isJsonContainer, jsonEntries, scalarText } from "./jsonTree";

export interface JsonTreeProps {
  value: unknown;
  /** Objects and arrays above this depth start open (the root is at depth 0). */
  defaultDepth?: number;
  className?: string;
}

const indentPx = 14;

function scalarTone(value: unknown): string {
  if (value === null || typeof value === "boolean") return "text-json-keyword";
  if (typeof value === "number") return "text-json-number";
  if (typeof value === "string") return "text-json-string";
  return "text-fg-2";
}

function Label({ label }: { label: string | null }) {
  if (label === null) return null;
  return (
    <>
      <span className="text-json-key">{JSON.stringify(label)}</span>
      <span className="text-json-punct">: </span>
    </>
  );
}

interface NodeProps {
  label: string | null;
  value: unknown;
  depth: number;
  defaultDepth: number;
  comma: boolean;
}

function Line({ depth, children }: { depth: number; children: ReactNode }) {
  return (
    <div data-slot="json-line" className="whitespace-pre-wrap break-all" style={{ paddingLeft: depth * indentPx }}>
      {children}
    </div>
  );
}

const Comma = ({ shown }: { shown: boolean }) => (shown ? <span className="text-json-punct">,</span> : null);

function JsonNode({ label, value, depth, defaultDepth, comma }: NodeProps) {
  const [open, setOpen] = useState(() => depth < defaultDepth);
  if (!isJsonContainer(value)) {
    return (
      <Line depth={depth}>
        <Label label={label} />
        <span className={scalarTone(value)}>{scalarText(value)}</span>
        <Comma shown={comma} />
      </Line>
    );
  }
  const entries = jsonEntries(value);
  const [opening, closing] = Array.isArray(value) ? ["[", "]"] : ["{", "}"];
  if (entries.length === 0) {
    return (
      <Line depth={depth}>
        <Label label={label} />
        <span className="text-json-punct">{closedText(value)}</span>
        <Comma shown={comma} />
      </Line>
    );
  }
  const toggle = (
    <button
      type="button"
      aria-expanded={open}
      className="cursor-pointer rounded-sm text-left outline-none hover:bg-row-hover focus-visible:bg-row-hover"
      onClick={() => setOpen((now) => !now)}
    >
      <Label label={label} />
      <span className="text-json-punct">{open ? opening : closedText(value)}</span>
    </button>
  );
  if (!open) {
    return (
      <Line depth={depth}>
        {toggle}
        <Comma shown={comma} />
      </Line>
    );
  }
  return (
    <>
      <Line depth={depth}>{toggle}</Line>
      {entries.map(([childLabel, child], index) => (
        <JsonNode
          key={childLabel ?? index}
          label={childLabel}
          value={child}
          depth={depth + 1}
          defaultDepth={defaultDepth}
          comma={index < entries.length - 1}
        />
      ))}
      <Line depth={depth}>
        <span className="text-json-punct">{closing}</span>
        <Comma shown={comma} />
      </Line>
    </>
  );
}

export const JsonTree = memo(function JsonTree({ value, defaultDepth = 2, className }: JsonTreeProps) {
  return (
    <div data-slot="json-tree" className={cn(dataFont, "text-sm", className)}>
      <JsonNode label={null} value={value} depth={0} defaultDepth={defaultDepth} comma={false} />
    </div>
  );
});
