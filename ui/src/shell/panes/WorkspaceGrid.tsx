// The frame's content: the tab strip over one pane or a split of up to four. Every open tab keeps a
// container here whether it is shown or not, so its view keeps its state; hidden ones are invisible,
// take no input and are told they are not shown.
import type { CSSProperties } from "react";
import { cn } from "../../kit/cn";
import { WelcomeScreen } from "../frame/WelcomeScreen";
import { useSessionCount } from "../frame/useSessionCount";
import type { Tab } from "../tabs/tab";
import { TabStrip } from "../tabs/TabStrip";
import { TabView } from "../tabs/TabView";
import { useTabsStore } from "../tabs/tabsStore";
import { DragGhost } from "./DragGhost";
import { EmptyPane } from "./EmptyPane";
import { NoTabHints } from "./NoTabHints";
import { isSplit, layouts, shownPanes, type PaneLayoutState } from "./paneLayout";
import { focusPane, usePaneLayoutStore } from "./paneLayoutStore";
import { PaneHeader } from "./PaneHeader";
import { sameTarget, useTabDragStore } from "./tabDragStore";

/** Where the k-th shown pane sits: its column, and its header's row (the body is the row below). */
function cellOf(k: number, columns: number) {
  return { column: (k % columns) + 1, headerRow: Math.floor(k / columns) * 2 + 1 };
}

interface Placement {
  /** The shown pane holding the tab, or null in the single layout. */
  pane: number | null;
  style: CSSProperties;
}

/** A tab's view container; the view inside re-renders only when the tab or its two flags change. */
function TabContainer({
  tab,
  placement,
  active,
}: {
  tab: Tab;
  /** Null while the tab is not shown. */
  placement: Placement | null;
  active: boolean;
}) {
  const pane = placement?.pane ?? null;
  const focusOwnPane = pane === null ? undefined : () => focusPane(pane);
  return (
    <div
      data-slot="tab-container"
      data-tab={tab.id}
      data-shown={placement !== null}
      inert={placement === null}
      style={placement?.style}
      onPointerDownCapture={focusOwnPane}
      onFocusCapture={focusOwnPane}
      className={cn("min-h-0 min-w-0 overflow-hidden bg-editor", placement === null && "pointer-events-none invisible absolute inset-0")}
    >
      <TabView tab={tab} shown={placement !== null} active={active} />
    </div>
  );
}

function DropZones({ layout, columns }: { layout: PaneLayoutState; columns: number }) {
  const target = useTabDragStore((state) => state.target);
  if (!isSplit(layout)) {
    const targeted = sameTarget(target, { kind: "side" });
    return (
      <div
        data-drop-side=""
        className={cn(
          "absolute inset-y-0 right-0 z-10 flex w-1/2 items-center justify-center border-l-2 border-dashed border-accent text-sm text-accent-text",
          targeted ? "bg-accent/12" : "bg-accent/5",
        )}
      >
        Drop to open side by side
      </div>
    );
  }
  return shownPanes(layout).map((pane, k) => {
    const { column, headerRow } = cellOf(k, columns);
    const targeted = sameTarget(target, { kind: "pane", pane });
    return (
      <div
        key={pane}
        data-drop-pane={pane}
        style={{ gridColumn: column, gridRow: `${headerRow} / span 2` }}
        className={cn("relative z-10", targeted && "bg-accent/12 ring-2 ring-accent ring-inset")}
      />
    );
  });
}

export function WorkspaceGrid() {
  const sessionCount = useSessionCount();
  const tabs = useTabsStore((state) => state.tabs);
  const activeTabId = useTabsStore((state) => state.activeTabId);
  const layout = usePaneLayoutStore((state) => state);
  const dragging = useTabDragStore((state) => state.tabId !== null);
  if (sessionCount === 0 && tabs.length === 0) return <WelcomeScreen />;

  const split = isSplit(layout);
  const shown = shownPanes(layout);
  // A maximized pane takes the single layout's one cell.
  const { columns, rows } = split && layout.maximized === null ? layouts[layout.layout] : layouts.single;
  const placements = new Map<string, Placement>();
  if (split) {
    shown.forEach((pane, k) => {
      const id = layout.panes[pane];
      const { column, headerRow } = cellOf(k, columns);
      if (id !== null) placements.set(id, { pane, style: { gridColumn: column, gridRow: headerRow + 1 } });
    });
  } else if (activeTabId !== null) {
    placements.set(activeTabId, { pane: null, style: { gridColumn: 1, gridRow: 1 } });
  }
  const unshown = split ? tabs.filter((tab) => !layout.panes.includes(tab.id)) : [];

  return (
    <div data-slot="workspace-grid" className="flex min-h-0 flex-1 flex-col">
      <TabStrip />
      <div
        data-slot="pane-grid"
        data-layout={layout.layout}
        className={cn("relative grid min-h-0 flex-1", split ? "gap-px bg-line" : "bg-editor")}
        style={{
          gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
          gridTemplateRows: split ? `repeat(${rows}, 30px minmax(0, 1fr))` : "minmax(0, 1fr)",
        }}
      >
        {shown.map((pane, k) => {
          const { column, headerRow } = cellOf(k, columns);
          const id = layout.panes[pane];
          const focused = pane === layout.focused;
          const tab = id === null ? null : (tabs.find((entry) => entry.id === id) ?? null);
          return [
            <PaneHeader
              key={`header-${pane}`}
              pane={pane}
              tab={tab}
              focused={focused}
              maximized={layout.maximized !== null}
              style={{ gridColumn: column, gridRow: headerRow }}
            />,
            id === null ? (
              <EmptyPane
                key={`empty-${pane}`}
                pane={pane}
                focused={focused}
                layout={layout.layout}
                unshown={unshown}
                style={{ gridColumn: column, gridRow: headerRow + 1 }}
              />
            ) : null,
          ];
        })}
        {tabs.map((tab) => {
          const placement = placements.get(tab.id) ?? null;
          const active = placement !== null && (placement.pane === null || placement.pane === layout.focused);
          return <TabContainer key={tab.id} tab={tab} placement={placement} active={active} />;
        })}
        {!split && activeTabId === null ? <NoTabHints /> : null}
        {dragging ? <DropZones layout={layout} columns={columns} /> : null}
      </div>
      <DragGhost />
    </div>
  );
}
