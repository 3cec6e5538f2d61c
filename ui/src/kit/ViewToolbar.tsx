import type { ComponentType, ReactNode } from "react";
import { cn, dataFont } from "./cn";

/**
 * The row at the top of a view. It is a size container, so items inside can hide themselves with
 * container queries (`@max-md:hidden` and the like) when the view is narrow.
 */
export function ViewToolbar({ children }: { children?: ReactNode }) {
  return (
    <div
      data-slot="view-toolbar"
      className="@container flex h-10 shrink-0 items-center gap-2 border-b border-line bg-editor px-3 text-base"
    >
      {children}
    </div>
  );
}

/** Takes the free width of a row. */
export function Spacer() {
  return <div data-slot="spacer" className="flex-1" />;
}

/** A view's icon, name and kind, at the start of its toolbar. */
export function ViewTitle({
  icon: Icon,
  name,
  kind,
}: {
  icon?: ComponentType<{ className?: string; "aria-hidden"?: boolean | "true" | "false" }>;
  name: ReactNode;
  kind?: ReactNode;
}) {
  return (
    <div data-slot="view-title" className="flex min-w-[min(144px,40%)] items-center gap-2 overflow-hidden">
      {Icon ? <Icon aria-hidden="true" className="size-4 shrink-0 text-fg-3" /> : null}
      <span
        className={cn("truncate text-base font-medium", dataFont)}
        title={typeof name === "string" ? name : undefined}
      >
        {name}
      </span>
      {/* In a crowded toolbar the kind gives way before the name does. */}
      {kind != null ? <span className="min-w-0 shrink-[10] truncate text-sm text-fg-3">{kind}</span> : null}
    </div>
  );
}
