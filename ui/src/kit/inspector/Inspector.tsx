// The panel at the right of a list view that shows the selected row. In a narrow window it moves below
// the list instead, at the full width, and its stored width is left alone.
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../Button";
import { cn, dataFont } from "../cn";
import "./inspector.css";
import { InspectorResizer } from "./InspectorResizer";
import { useInspectorWidth } from "./useInspectorWidth";
import { useStackedInspector } from "./useStackedInspector";

export interface InspectorProps {
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
  onClose?: () => void;
  children?: ReactNode;
  /** The panel's accessible name. */
  label: string;
}

export function Inspector({ title, subtitle, actions, onClose, children, label }: InspectorProps) {
  const { width, setWidth } = useInspectorWidth();
  const stacked = useStackedInspector();
  return (
    <aside
      aria-label={label}
      data-inspector=""
      data-stacked={stacked || undefined}
      className={cn(
        "relative flex min-h-0 min-w-0 shrink-0 flex-col border-line bg-editor",
        stacked ? "w-full border-t" : "border-l",
      )}
      style={stacked ? { height: "45%" } : { width }}
    >
      {stacked ? null : <InspectorResizer width={width} onWidthChange={setWidth} />}
      <header className="flex min-h-10 shrink-0 items-center gap-2 border-b border-line py-1.5 pr-2 pl-3">
        <div className="flex min-w-0 flex-1 flex-col">
          <div className={cn(dataFont, "truncate text-[12.5px] font-medium")}>{title}</div>
          {subtitle != null ? <div className="truncate text-xs text-fg-3">{subtitle}</div> : null}
        </div>
        {actions}
        {onClose ? (
          <Button variant="ghost" size="icon-sm" aria-label="Close inspector" onClick={onClose}>
            <X aria-hidden="true" />
          </Button>
        ) : null}
      </header>
      <div data-slot="inspector-body" className="min-h-0 flex-1 overflow-y-auto">
        {children}
      </div>
    </aside>
  );
}
