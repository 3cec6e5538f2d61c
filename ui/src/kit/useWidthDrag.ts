// The pointer, keyboard and double-click handling of a vertical resize separator. `grow` says which way the
// pointer and the arrow keys widen the panel: +1 when the separator is on the panel's right edge, -1 when it
// is on its left edge. Every width handed to `onWidthChange` has been through `clamp`.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { lockCursor, unlockCursor } from "./cursorLock";

interface Drag {
  pointerId: number;
  startX: number;
  startWidth: number;
}

export interface WidthDragOptions {
  width: number;
  grow: 1 | -1;
  keyStep: number;
  resetWidth: number;
  clamp: (width: number) => number;
  onWidthChange: (width: number) => void;
}

export function useWidthDrag({ width, grow, keyStep, resetWidth, clamp, onWidthChange }: WidthDragOptions) {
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
    onWidthChange(clamp(current.startWidth + grow * (event.clientX - current.startX)));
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
    const direction = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (direction === 0) return;
    event.preventDefault();
    onWidthChange(clamp(width + grow * direction * keyStep));
  };

  return {
    dragging,
    handlers: {
      onPointerDown,
      onPointerMove,
      onPointerUp: endDrag,
      onPointerCancel: endDrag,
      onDoubleClick: () => onWidthChange(resetWidth),
      onKeyDown,
    },
  };
}
