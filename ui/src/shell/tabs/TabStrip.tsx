// The row of open tabs above the panes, with the layout picker and, when the tabs don't fit, the
// list of them all.
import { useLayoutEffect, useRef, useState, type WheelEvent } from "react";
import { focusedTab, isSplit, paneOf } from "../panes/paneLayout";
import { usePaneLayoutStore } from "../panes/paneLayoutStore";
import { LayoutPicker } from "../panes/LayoutPicker";
import { useTabDragStore } from "../panes/tabDragStore";
import { TabItem } from "./TabItem";
import { TabOverflowMenu } from "./TabOverflowMenu";
import { useTabsStore } from "./tabsStore";

/** Whether the list is wider than its box, watched on resize and whenever `watch` changes. */
function useOverflowing(watch: unknown) {
  const list = useRef<HTMLDivElement>(null);
  const [overflowing, setOverflowing] = useState(false);
  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    const measure = () => setOverflowing(element.scrollWidth - element.clientWidth > 1);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [watch]);
  return { list, overflowing };
}

export function TabStrip() {
  const tabs = useTabsStore((state) => state.tabs);
  const activeTabId = useTabsStore((state) => state.activeTabId);
  const layout = usePaneLayoutStore((state) => state);
  const dropTabId = useTabDragStore((state) => (state.target?.kind === "tab" ? state.target.tabId : null));
  const { list, overflowing } = useOverflowing(tabs);
  if (tabs.length === 0) return null;

  const shownId = isSplit(layout) ? focusedTab(layout) : activeTabId;
  // A plain wheel scrolls the row sideways.
  const onWheel = (event: WheelEvent) => {
    if (event.deltaX === 0 && list.current) list.current.scrollLeft += event.deltaY;
  };

  return (
    <div data-slot="tab-strip" className="flex h-9 flex-none items-stretch border-b border-line bg-panel">
      <div
        ref={list}
        role="tablist"
        aria-label="Open tabs"
        onWheel={onWheel}
        className="flex min-w-0 flex-1 items-stretch overflow-x-auto overflow-y-hidden [scrollbar-width:none] [&::-webkit-scrollbar]:hidden"
      >
        {tabs.map((tab) => {
          const pane = paneOf(layout, tab.id);
          return (
            <TabItem
              key={tab.id}
              tab={tab}
              shown={tab.id === shownId}
              pane={pane}
              paneFocused={pane !== null && pane === layout.focused}
              dropTarget={tab.id === dropTabId}
            />
          );
        })}
      </div>
      <div className="flex flex-none items-center gap-0.5 border-l border-line px-1">
        <LayoutPicker />
        {overflowing ? <TabOverflowMenu tabs={tabs} shownId={shownId} /> : null}
      </div>
    </div>
  );
}
