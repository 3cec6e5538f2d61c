import { cn, dataFont } from "../../kit/cn";

/** A pane's 1-based number in a small box, filled when the pane is focused. */
export function PaneNumber({ pane, focused }: { pane: number; focused: boolean }) {
  return (
    <span
      role="img"
      aria-label={focused ? `In pane ${pane + 1}, focused` : `In pane ${pane + 1}`}
      data-slot="pane-number"
      data-focused={focused || undefined}
      className={cn(
        dataFont,
        "inline-flex size-4 shrink-0 items-center justify-center rounded-[3px] border text-[10px] leading-none",
        focused ? "border-accent bg-accent text-white" : "border-line text-fg-3",
      )}
    >
      {pane + 1}
    </span>
  );
}
