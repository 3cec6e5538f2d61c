import type { ReactNode } from "react";
import { Spacer } from "./ViewToolbar";

/** A heading row inside a view, with an optional count and actions at the right. */
export function SectionBar({ children, count, actions }: { children?: ReactNode; count?: ReactNode; actions?: ReactNode }) {
  return (
    <div
      data-slot="section-bar"
      className="flex h-[30px] shrink-0 items-center gap-2 border-t border-line px-3 text-xs font-semibold text-fg-2 first:border-t-0"
    >
      <span className="truncate">{children}</span>
      {count != null ? <span className="shrink-0 font-normal text-fg-3">{count}</span> : null}
      <Spacer />
      {actions}
    </div>
  );
}
