// The separator on the side panel's right edge: drag, double-click to reset, or arrow keys.
import { useWidthDrag } from "../../kit/useWidthDrag";
import { useUiStore } from "../uiStore";
import { clampSidePanelWidth, minSidePanelWidth, resetSidePanelWidth, sidePanelKeyStep } from "./sidePanelWidth";

export function SidePanelResizer({ width }: { width: number }) {
  const setSidebarWidth = useUiStore((state) => state.setSidebarWidth);
  const { dragging, handlers } = useWidthDrag({
    width,
    grow: 1,
    keyStep: sidePanelKeyStep,
    resetWidth: resetSidePanelWidth,
    clamp: (value) => clampSidePanelWidth(value, window.innerWidth),
    onWidthChange: setSidebarWidth,
  });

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
      {...handlers}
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
