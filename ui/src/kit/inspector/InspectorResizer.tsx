// The separator on the inspector's left edge: drag it left to widen, double-click to reset, or use the
// arrow keys. The width it sets is clamped; the width it starts from is whatever was stored.
import { useWidthDrag } from "../useWidthDrag";
import {
  clampInspectorWidth,
  inspectorKeyStep,
  maxInspectorWidth,
  minInspectorWidth,
  resetInspectorWidth,
} from "./inspectorWidth";

export function InspectorResizer({ width, onWidthChange }: { width: number; onWidthChange: (width: number) => void }) {
  // The separator sits on the panel's left edge, so moving left widens it.
  const { dragging, handlers } = useWidthDrag({
    width,
    grow: -1,
    keyStep: inspectorKeyStep,
    resetWidth: resetInspectorWidth,
    clamp: clampInspectorWidth,
    onWidthChange,
  });

  return (
    <div
      role="separator"
      aria-label="Resize row panel"
      aria-orientation="vertical"
      aria-valuenow={width}
      aria-valuemin={minInspectorWidth}
      aria-valuemax={maxInspectorWidth}
      tabIndex={0}
      title="Drag to resize - double-click to reset"
      data-slot="inspector-resizer"
      data-dragging={dragging || undefined}
      className={
        "absolute top-0 bottom-0 -left-[3px] z-10 w-[7px] cursor-col-resize outline-none transition-colors " +
        "hover:bg-accent/60 focus-visible:bg-accent/60 data-dragging:bg-accent/60"
      }
      {...handlers}
    />
  );
}
