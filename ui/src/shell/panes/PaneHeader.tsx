// The 30 px bar over a pane: its number, what it shows, and buttons to maximize or close it.
import { Maximize2, Minimize2, X } from "lucide-react";
import type { CSSProperties } from "react";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { ConnectionBadge } from "../../kit/ConnectionBadge";
import { useConnectionColor } from "../frame/useConnectionColor";
import { useWindowWidth } from "../frame/useWindowWidth";
import type { Tab } from "../tabs/tab";
import { namesAnObject, tabSubtitle, tabTitle } from "../tabs/tabTitles";
import { closePane, focusPane, toggleMaximize } from "./paneLayoutStore";
import { PaneNumber } from "./PaneNumber";

export interface PaneHeaderProps {
  pane: number;
  tab: Tab | null;
  focused: boolean;
  /** A pane is shown alone (this one: only the shown pane has a header then). */
  maximized: boolean;
  style?: CSSProperties;
}

export function PaneHeader({ pane, tab, focused, maximized, style }: PaneHeaderProps) {
  const color = useConnectionColor(tab?.connection?.id ?? null);
  const wide = useWindowWidth() >= 1100;
  const title = tab ? tabTitle(tab) : "Empty";
  return (
    <div
      data-slot="pane-header"
      data-pane={pane}
      data-focused={focused || undefined}
      style={style}
      onPointerDown={() => focusPane(pane)}
      className={cn(
        "relative flex h-[30px] min-w-0 items-center gap-1.5 border-b border-line bg-panel px-2 text-sm",
        focused ? "text-fg" : "text-fg-3",
      )}
    >
      {focused ? <span aria-hidden="true" className="absolute inset-x-0 top-0 h-0.5 bg-accent" /> : null}
      <PaneNumber pane={pane} focused={focused} />
      {tab ? <ConnectionBadge name={tabSubtitle(tab)} color={color} /> : null}
      <span title={title} className={cn("min-w-0 truncate font-medium", tab && namesAnObject(tab) && cn(dataFont, "text-xs"))}>
        {title}
      </span>
      {tab && wide ? <span className="min-w-0 shrink-[2] truncate text-xs text-fg-3">{tabSubtitle(tab)}</span> : null}
      <span className="flex-1" />
      {tab ? (
        <Button
          variant="ghost"
          size="icon-xs"
          title={maximized ? "Back to the split" : "Show only this pane"}
          aria-label={maximized ? "Restore the split" : `Maximize pane ${pane + 1}`}
          onClick={() => toggleMaximize(pane)}
        >
          {maximized ? <Minimize2 aria-hidden="true" /> : <Maximize2 aria-hidden="true" />}
        </Button>
      ) : null}
      <Button variant="ghost" size="icon-xs" title="Close pane" aria-label={`Close pane ${pane + 1}`} onClick={() => closePane(pane)}>
        <X aria-hidden="true" />
      </Button>
    </div>
  );
}
