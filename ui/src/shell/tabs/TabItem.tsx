// One tab in the strip: click to show it, middle-click or its close button to close it, press and
// move to drag it onto a pane or between tabs, right-click for its menu.
import { X } from "lucide-react";
import { memo, useEffect, useRef, type KeyboardEvent, type MouseEvent, type PointerEvent } from "react";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { ConnectionBadge } from "../../kit/ConnectionBadge";
import { ContextMenu } from "../../kit/menus";
import { useConnectionColor } from "../frame/useConnectionColor";
import { showTab } from "../panes/paneLayoutStore";
import { PaneNumber } from "../panes/PaneNumber";
import { startTabDrag } from "../panes/tabDrag";
import { revealInStrip } from "./revealInStrip";
import type { Tab } from "./tab";
import { tabIcon } from "./tabIcons";
import { tabMenuEntries } from "./tabMenu";
import { useTabsStore } from "./tabsStore";
import { namesAnObject, tabSubtitle, tabTitle, tabTooltip } from "./tabTitles";

export interface TabItemProps {
  tab: Tab;
  /** The tab the workspace shows in the focused pane, or the active tab. */
  shown: boolean;
  /** The pane that shows the tab, or null. */
  pane: number | null;
  paneFocused: boolean;
  /** A dragged tab is over this one. */
  dropTarget: boolean;
}

export const TabItem = memo(function TabItem({ tab, shown, pane, paneFocused, dropTarget }: TabItemProps) {
  const element = useRef<HTMLDivElement>(null);
  const color = useConnectionColor(tab.connection?.id ?? null);
  const title = tabTitle(tab);
  const subtitle = tabSubtitle(tab);
  const Icon = tabIcon(tab);

  useEffect(() => {
    if (shown && element.current) revealInStrip(element.current);
  }, [shown]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    showTab(tab.id);
  };
  // The middle button's press would start the page's auto-scroll.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button === 1) event.preventDefault();
  };
  const onAuxClick = (event: MouseEvent) => {
    if (event.button === 1) useTabsStore.getState().closeTab(tab.id);
  };
  const onPointerDown = (event: PointerEvent) => startTabDrag(event, tab.id, title);
  const close = (event: MouseEvent) => {
    event.stopPropagation();
    useTabsStore.getState().closeTab(tab.id);
  };

  return (
    <ContextMenu entries={() => tabMenuEntries(tab.id)}>
      <div
        ref={element}
        role="tab"
        aria-selected={shown}
        tabIndex={0}
        title={tabTooltip(tab, pane)}
        data-drop-tab={tab.id}
        data-slot="tab"
        onClick={() => showTab(tab.id)}
        onKeyDown={onKeyDown}
        onMouseDown={onMouseDown}
        onAuxClick={onAuxClick}
        onPointerDown={onPointerDown}
        className={cn(
          "group relative flex h-full max-w-[300px] shrink-0 cursor-default items-center gap-1.5 border-r border-line-soft pr-1 pl-2.5",
          "text-sm whitespace-nowrap outline-none select-none focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-accent",
          shown ? "bg-editor text-fg" : "text-fg-2 hover:bg-hover hover:text-fg",
        )}
      >
        {dropTarget ? <span aria-hidden="true" className="absolute inset-y-0 left-0 w-0.5 bg-accent" /> : null}
        {shown ? <span aria-hidden="true" className="absolute inset-x-0 bottom-0 h-0.5" style={{ backgroundColor: color }} /> : null}
        <ConnectionBadge name={subtitle} color={color} size="dot" />
        <Icon aria-hidden="true" className="size-3.5 shrink-0 text-fg-3" />
        <span className={cn("min-w-0 truncate", namesAnObject(tab) && cn(dataFont, "text-xs"))}>{title}</span>
        <span className="min-w-0 shrink-[2] truncate text-[11px] text-fg-3">{subtitle}</span>
        {pane !== null ? <PaneNumber pane={pane} focused={paneFocused} /> : null}
        <Button
          variant="ghost"
          size="icon-xs"
          aria-label={`Close ${title} on ${subtitle}`}
          title="Close (middle-click)"
          data-no-drag=""
          onClick={close}
          className={shown ? undefined : "opacity-0 group-hover:opacity-100 group-focus-within:opacity-100"}
        >
          <X aria-hidden="true" />
        </Button>
      </div>
    </ContextMenu>
  );
});
