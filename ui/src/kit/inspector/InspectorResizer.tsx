// The separator on the inspector's left edge: drag it left to widen, double-click to reset, or use the
// arrow keys. The width it sets is clamped; the width it starts from is whatever was stored.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { lockCursor, unlockCursor } from "../cursorLock";
import {
  clampInspectorWidth,
  inspectorKeyStep,
  maxInspectorWidth,
  minInspectorWidth,
  resetInspectorWidth,
} from "./inspectorWidth";

interface Drag {
  pointerId: number;
  startX: number;
  startWidth: number;
}

export function InspectorResizer({ width, onWidthChange }: { width: number; onWidthChange: (width: number) => void }) {
  const drag = useRef<Drag | null>(null);
  const [dragging, setDragging] = useState(false);
  // A drag cut short by unmounting still gives the page its selection and cursor back.
  useEffect(
    () => () => {
      if (!drag.current) return;
      document.body.style.userSelect = "";
      unlockCursor();
    },
    [],
  );

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { pointerId: event.pointerId, startX: event.clientX, startWidth: width };
    setDragging(true);
    document.body.style.userSelect = "none";
    lockCursor("col-resize");
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    // The panel's left edge follows the pointer, so moving left widens it.
    onWidthChange(clampInspectorWidth(current.startWidth - (event.clientX - current.startX)));
  };

  const endDrag = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current || drag.current.pointerId !== event.pointerId) return;
    drag.current = null;
    setDragging(false);
    if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
    document.body.style.userSelect = "";
    unlockCursor();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.key === "ArrowLeft" ? inspectorKeyStep : event.key === "ArrowRight" ? -inspectorKeyStep : 0;
    if (step === 0) return;
    event.preventDefault();
    onWidthChange(clampInspectorWidth(width + step));
  };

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
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      onDoubleClick={() => onWidthChange(resetInspectorWidth)}
      onKeyDown={onKeyDown}
    />
  );
}
