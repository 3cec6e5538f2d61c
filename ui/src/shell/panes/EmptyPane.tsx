// A pane with no tab: how to fill it, and the open tabs no pane shows, ready to be put here.
import type { CSSProperties } from "react";
import { cn, dataFont } from "../../kit/cn";
import { ConnectionBadge } from "../../kit/ConnectionBadge";
import { useConnectionColor } from "../frame/useConnectionColor";
import type { Tab } from "../tabs/tab";
import { tabIcon } from "../tabs/tabIcons";
import { namesAnObject, tabSubtitle, tabTitle } from "../tabs/tabTitles";
import { LayoutIcon } from "./LayoutIcon";
import type { PaneLayoutId } from "./paneLayout";
import { focusPane, openInPane } from "./paneLayoutStore";

const offeredLimit = 5;

function OfferedTab({ tab, pane }: { tab: Tab; pane: number }) {
  const color = useConnectionColor(tab.connection?.id ?? null);
  const Icon = tabIcon(tab);
  return (
    <button
      type="button"
      onClick={() => openInPane(tab.id, pane)}
      className="flex h-7 w-full min-w-0 items-center gap-2 rounded-md px-2 text-left text-sm outline-none hover:bg-hover focus-visible:outline-2 focus-visible:outline-accent"
    >
      <ConnectionBadge name={tabSubtitle(tab)} color={color} size="dot" />
      <Icon aria-hidden="true" className="size-3.5 shrink-0 text-fg-3" />
      <span className={cn("min-w-0 truncate", namesAnObject(tab) && cn(dataFont, "text-xs"))}>{tabTitle(tab)}</span>
      <span className="min-w-0 shrink-[2] truncate text-xs text-fg-3">{tabSubtitle(tab)}</span>
    </button>
  );
}

export function EmptyPane({
  pane,
  focused,
  layout,
  unshown,
  style,
}: {
  pane: number;
  focused: boolean;
  layout: PaneLayoutId;
  /** Open tabs that no pane shows, in strip order. */
  unshown: readonly Tab[];
  style?: CSSProperties;
}) {
  const offered = unshown.slice(0, offeredLimit);
  return (
    <div
      data-slot="empty-pane"
      data-pane={pane}
      style={style}
      onPointerDown={() => focusPane(pane)}
      className="flex min-h-0 min-w-0 flex-col items-center justify-center gap-2 overflow-auto bg-editor p-6 text-center"
    >
      <span className="flex size-10 items-center justify-center rounded-lg border border-line text-fg-3">
        <LayoutIcon layout={layout} className="size-5" />
      </span>
      <div className="text-base font-medium">Nothing in pane {pane + 1} yet</div>
      <div className="max-w-72 text-sm text-fg-3">
        {focused ? "Click a tab above and it opens here, or drag one in." : "Drag a tab here, or click this pane and then a tab."}
      </div>
      {offered.length > 0 ? (
        <div className="mt-2 flex w-full max-w-72 flex-col">
          <div className="px-2 pb-1 text-left text-xs text-fg-3">Open here</div>
          {offered.map((tab) => (
            <OfferedTab key={tab.id} tab={tab} pane={pane} />
          ))}
        </div>
      ) : null}
    </div>
  );
}
