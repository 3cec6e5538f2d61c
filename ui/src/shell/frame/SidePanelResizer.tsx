// The separator on the side panel's right edge: drag, double-click to reset, or arrow keys.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { lockCursor, unlockCursor } from "../../kit/cursorLock";
import { useUiStore } from "../uiStore";
import { clampSidePanelWidth, minSidePanelWidth, resetSidePanelWidth, sidePanelKeyStep } from "./sidePanelWidth";

interface Drag {
  pointerId: number;
  startX: number;
  startWidth: number;
}

export function SidePanelResizer({ width }: { width: number }) {
  const setSidebarWidth = useUiStore((state) => state.setSidebarWidth);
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
  const clamp = (value: number) => clampSidePanelWidth(value, window.innerWidth);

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
    setSidebarWidth(clamp(current.startWidth + event.clientX - current.startX));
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
    const step = event.key === "ArrowRight" ? sidePanelKeyStep : event.key === "ArrowLeft" ? -sidePanelKeyStep : 0;
    if (step === 0) return;
    event.preventDefault();
    setSidebarWidth(clamp(width + step));
  };

  return (
    <div
      role="separator"
      aria-label="Resize side panel"
      aria-orientation="vertical"
      aria-valuenow={width}
      aria-valuemin={minSidePanelWidth}
      tabIndex={0}
      title="Drag to resize - double-click to reset"
      data-slot="side-panel-resizer"
      data-dragging={dragging || undefined}
      className="group absolute top-0 -right-[3px] bottom-0 z-10 w-1.5 cursor-col-resize outline-none"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      onDoubleClick={() => setSidebarWidth(resetSidePanelWidth)}
      onKeyDown={onKeyDown}
    >
      <div
        className={
          "pointer-events-none absolute inset-y-0 left-[2px] w-0.5 bg-accent opacity-0 transition-opacity " +
          "group-hover:opacity-100 group-focus:opacity-100 group-data-dragging:opacity-100"
        }
      />
    </div>
  );
}
