// A surface the user pans by dragging and zooms with the wheel, a pinch or the buttons; the drawing
// is fitted once for each `fitKey`.
import { Maximize, Minus, Plus } from "lucide-react";
import { useEffect, useRef, useState, type PointerEvent, type ReactNode } from "react";
import { Button } from "../../kit/Button";
import { actualSizeView, fitView, initialView, isDrag, panBy, pinchOf, wheelFactor, zoomAbout, type ViewState } from "./panZoom";

export interface PanZoomCanvasProps {
  width: number;
  height: number;
  fitKey: string;
  children: ReactNode;
  onBackgroundClick?: () => void;
}

interface Press {
  startX: number;
  startY: number;
  lastX: number;
  lastY: number;
  dragging: boolean;
}

export function PanZoomCanvas({ width, height, fitKey, children, onBackgroundClick }: PanZoomCanvasProps) {
  const area = useRef<HTMLDivElement | null>(null);
  const [view, setView] = useState<ViewState>(initialView);
  const fitted = useRef<string | null>(null);
  const press = useRef<Press | null>(null);
  const touches = useRef(new Map<number, { x: number; y: number }>());
  const pinch = useRef<{ distance: number } | null>(null);
  // A click that ends a drag or a pinch is not a click on the background.
  const suppressClick = useRef(false);

  const areaSize = () => {
    const rect = area.current?.getBoundingClientRect();
    return { width: rect?.width ?? 0, height: rect?.height ?? 0 };
  };
  const local = (clientX: number, clientY: number) => {
    const rect = area.current!.getBoundingClientRect();
    return { x: clientX - rect.left, y: clientY - rect.top };
  };

  // Fitted from the area's size as the resize observer reports it after layout: measuring it from
  // here would force a layout of the whole drawing before it is painted.
  const areaSizeSeen = useRef<{ width: number; height: number } | null>(null);
  const tryFit = () => {
    if (fitted.current === fitKey || !areaSizeSeen.current) return;
    const next = fitView(areaSizeSeen.current, { width, height }, 0.8, 1);
    if (!next) return;
    fitted.current = fitKey;
    setView(next);
  };
  useEffect(tryFit);
  /** A view the user chose: a first fit that arrives later must not replace it. */
  const userView = (change: (current: ViewState) => ViewState) => {
    fitted.current = fitKey;
    setView(change);
  };

  useEffect(() => {
    const element = area.current;
    if (!element) return undefined;
    const observer = new ResizeObserver((entries) => {
      const box = entries[entries.length - 1]?.contentRect;
      if (box) areaSizeSeen.current = { width: box.width, height: box.height };
      tryFit();
    });
    observer.observe(element);
    // The wheel must be able to stop the page from scrolling, which a passive listener can't.
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const point = local(event.clientX, event.clientY);
      userView((current) => zoomAbout(current, wheelFactor(event.deltaY, event.deltaMode, event.ctrlKey), point));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => {
      observer.disconnect();
      element.removeEventListener("wheel", onWheel);
    };
  });

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.pointerType === "touch") {
      touches.current.set(event.pointerId, local(event.clientX, event.clientY));
      if (touches.current.size === 2) {
        const [a, b] = [...touches.current.values()];
        pinch.current = { distance: pinchOf(a, b).distance };
        press.current = null;
        return;
      }
    }
    if (event.button !== 0) return;
    press.current = { startX: event.clientX, startY: event.clientY, lastX: event.clientX, lastY: event.clientY, dragging: false };
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (event.pointerType === "touch" && touches.current.has(event.pointerId)) {
      touches.current.set(event.pointerId, local(event.clientX, event.clientY));
      if (pinch.current && touches.current.size === 2) {
        const [a, b] = [...touches.current.values()];
        const { distance, mid } = pinchOf(a, b);
        const previous = pinch.current.distance;
        if (previous > 0) userView((current) => zoomAbout(current, distance / previous, mid));
        pinch.current = { distance };
        suppressClick.current = true;
        return;
      }
    }
    const current = press.current;
    if (!current) return;
    if (!current.dragging) {
      if (!isDrag(event.clientX - current.startX, event.clientY - current.startY)) return;
      current.dragging = true;
      event.currentTarget.setPointerCapture(event.pointerId);
    }
    const dx = event.clientX - current.lastX;
    const dy = event.clientY - current.lastY;
    userView((state) => panBy(state, dx, dy));
    current.lastX = event.clientX;
    current.lastY = event.clientY;
  };

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    touches.current.delete(event.pointerId);
    if (touches.current.size < 2) pinch.current = null;
    if (press.current?.dragging) suppressClick.current = true;
    press.current = null;
  };

  const zoomCentre = (factor: number) => {
    const size = areaSize();
    userView((current) => zoomAbout(current, factor, { x: size.width / 2, y: size.height / 2 }));
  };

  return (
    <div
      ref={area}
      data-slot="pan-zoom-canvas"
      className="relative min-h-0 min-w-0 flex-1 touch-none overflow-hidden select-none"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
      onClick={(event) => {
        if (suppressClick.current) {
          suppressClick.current = false;
          return;
        }
        if (event.target === event.currentTarget || (event.target as Element).hasAttribute("data-background")) onBackgroundClick?.();
      }}
    >
      <div
        data-slot="pan-zoom-content"
        style={{ transform: `translate(${view.x}px, ${view.y}px) scale(${view.k})`, transformOrigin: "0 0", width, height }}
        className="absolute top-0 left-0"
      >
        {children}
      </div>
      <div className="absolute bottom-2 left-3 flex items-center gap-2 text-xs text-fg-3">
        <span>Drag to pan, scroll to zoom</span>
        <span data-slot="zoom-level">{Math.round(view.k * 100)}%</span>
      </div>
      <div className="absolute right-2 bottom-2 flex items-center gap-0.5 rounded-md border border-line bg-editor p-0.5">
        <Button variant="ghost" size="icon-sm" aria-label="Zoom in" onClick={() => zoomCentre(1.2)}>
          <Plus aria-hidden="true" />
        </Button>
        <Button variant="ghost" size="icon-sm" aria-label="Zoom out" onClick={() => zoomCentre(1 / 1.2)}>
          <Minus aria-hidden="true" />
        </Button>
        <Button variant="ghost" size="sm" title="100%" aria-label="Actual size" onClick={() => userView(() => actualSizeView(areaSize(), { width, height }))}>
          1:1
        </Button>
        <Button
          variant="ghost"
          size="icon-sm"
          aria-label="Fit to view"
          onClick={() => {
            const next = fitView(areaSize(), { width, height }, 0.15, 1.2);
            if (next) userView(() => next);
          }}
        >
          <Maximize aria-hidden="true" />
        </Button>
      </div>
    </div>
  );
}
