import type { ReactNode } from "react";
import { cn } from "./cn";

/** A small inline tag for a type, flag or tag name; with a title it explains itself on hover. */
export function CodeTag({ children, title, className }: { children?: ReactNode; title?: string; className?: string }) {
  const look = cn(
    "inline-flex items-center rounded-xs bg-fg/7 px-1 font-mono text-[10px] leading-4 font-medium whitespace-nowrap text-fg-2",
    title ? "cursor-help no-underline" : null,
    className,
  );
  return title ? (
    <abbr data-slot="code-tag" title={title} className={look}>
      {children}
    </abbr>
  ) : (
    <span data-slot="code-tag" className={look}>
      {children}
    </span>
  );
}
