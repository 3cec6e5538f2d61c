// The fixed frame around every view: toolbar on top, the tool-window stripe and the side panel at the
// left, the workspace in the middle, the status bar at the bottom.
import type { ReactNode } from "react";
import { cn } from "../../kit/cn";
import { InspectorWidthProvider } from "../../kit/inspector";
import { useUiStore } from "../uiStore";
import { clampSidePanelWidth, floatingSidePanelBelow } from "./sidePanelWidth";
import { SidePanelResizer } from "./SidePanelResizer";
import { useWindowWidth } from "./useWindowWidth";

export function AppFrame({
  toolbar,
  stripe,
  sidePanel,
  statusBar,
  children,
}: {
  toolbar: ReactNode;
  stripe: ReactNode;
  sidePanel: ReactNode;
  statusBar: ReactNode;
  children: ReactNode;
}) {
  const windowWidth = useWindowWidth();
  const shownPanel = useUiStore((state) => state.sidePanel);
  const storedWidth = useUiStore((state) => state.sidebarWidth);
  const width = clampSidePanelWidth(storedWidth, windowWidth);
  const floating = windowWidth < floatingSidePanelBelow;
  const inspectorWidth = useUiStore((state) => state.inspectorWidth);
  const setInspectorWidth = useUiStore((state) => state.setInspectorWidth);

  return (
    <div data-slot="app-frame" className="flex h-screen w-screen flex-col overflow-hidden bg-editor text-fg">
      {toolbar}
      <div className="relative flex min-h-0 flex-1">
        {stripe}
        <aside
          data-slot="side-panel"
          aria-label="Side panel"
          hidden={shownPanel === null}
          style={{ width }}
          className={cn(
            "flex-none border-r border-seam bg-panel",
            floating ? "absolute top-0 bottom-0 left-10 z-30 shadow-overlay" : "relative",
          )}
        >
          <div className="h-full overflow-x-hidden overflow-y-auto">{sidePanel}</div>
          <SidePanelResizer width={width} />
        </aside>
        <main data-slot="workspace" className="relative flex min-w-0 flex-1 flex-col">
          {/* The row inspectors of the views share one stored width, which the kit can't reach itself. */}
          <InspectorWidthProvider width={inspectorWidth} onWidthChange={setInspectorWidth}>
            {children}
          </InspectorWidthProvider>
        </main>
      </div>
      {statusBar}
    </div>
  );
}
