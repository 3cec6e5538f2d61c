import type { ReactNode } from "react";

/** The heading row of a side panel: its title, an optional count, and its buttons at the right. */
export function PanelHeader({ title, count, children }: { title: string; count?: ReactNode; children?: ReactNode }) {
  return (
    <div data-slot="panel-header" className="flex h-9 shrink-0 items-center gap-1 border-b border-line pr-1.5 pl-3">
      <h2 className="truncate text-xs font-semibold tracking-wide text-fg-2 uppercase">{title}</h2>
      {count != null ? <span className="text-xs text-fg-3">{count}</span> : null}
      <div className="flex-1" />
      {children}
    </div>
  );
}
