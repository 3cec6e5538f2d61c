// A group of a virtual host (Exchanges, Queues, Streams) with its items, windowed when the group is long.
import { ArrowRightLeft, FolderClosed, FolderOpen, Inbox, Waves } from "lucide-react";
import { useEffect, useRef } from "react";
import type { LiveResult } from "../data/liveCache";
import { cn } from "../kit/cn";
import { formatCompact } from "../kit/format";
import { useTreeWindow, treeScrollerAttribute } from "../kit/table";
import { openTab } from "../shell/tabs/openTab";
import { exchangeLabel } from "../shell/tabs/tabTitles";
import { explorerStore, useNodeOpen } from "./explorerStore";
import { rowTabId } from "./rowTab";
import { queueRowCount, queueRowTone, type GroupList, type TreeExchange, type TreeQueue } from "./treeLists";
import { nodeIds, type GroupKind } from "./treeNodes";
import { rowHeight, TreeNote, TreeRow } from "./TreeRow";
import { useSelectedTabId } from "./useSelectedTabId";

const itemDepth = 4;
const iconClass = "size-3.5 shrink-0 text-fg-3";

function QueueRow({ cid, vhost, queue, selected }: { cid: string; vhost: string; queue: TreeQueue; selected: boolean }) {
  const stream = queue.type === "stream";
  const count = queueRowCount(queue);
  const tone = queueRowTone(queue);
  const type = typeof queue.type === "string" && queue.type !== "" ? queue.type : "classic";
  const consumers = typeof queue.consumers === "number" ? queue.consumers : 0;
  const Icon = stream ? Waves : Inbox;
  return (
    <TreeRow
      depth={itemDepth}
      slot="queue-row"
      label={queue.name}
      icon={<Icon aria-hidden="true" className={iconClass} />}
      selected={selected}
      title={`${queue.name}\n${type} · ${count ?? 0} messages · ${consumers} consumers`}
      onActivate={() => openTab(cid, { kind: "queue", vhost, name: queue.name })}
      menu={{ kind: "queue", cid, vhost, name: queue.name, stream }}
      right={
        <span
          className={cn("shrink-0 text-xs", tone === "crit" ? "text-danger" : tone === "warn" ? "text-warn" : "text-fg-3")}
          title={tone ? "See the Problems panel" : undefined}
        >
          {formatCompact(count)}
        </span>
      }
    />
  );
}

function ExchangeRow({ cid, vhost, exchange, selected }: { cid: string; vhost: string; exchange: TreeExchange; selected: boolean }) {
  return (
    <TreeRow
      depth={itemDepth}
      slot="exchange-row"
      label={exchangeLabel(exchange.name)}
      icon={<ArrowRightLeft aria-hidden="true" className={iconClass} />}
      selected={selected}
      title={exchangeLabel(exchange.name)}
      onActivate={() => openTab(cid, { kind: "exchange", vhost, name: exchange.name })}
      menu={{ kind: "exchange", cid, vhost, name: exchange.name }}
      right={<span className="shrink-0 text-xs text-fg-3">{typeof exchange.type === "string" ? exchange.type : ""}</span>}
    />
  );
}

type Items = { group: "exchanges"; list: GroupList<TreeExchange> } | { group: "queues" | "streams"; list: GroupList<TreeQueue> };

function GroupItems({ cid, vhost, items }: { cid: string; vhost: string; items: Items }) {
  const listRef = useRef<HTMLDivElement>(null);
  const count = items.list.items.length;
  const rows = useTreeWindow(listRef, count);
  const selectedTab = useSelectedTabId();
  const kind = items.group === "exchanges" ? "exchange" : "queue";
  const names = items.list.items.map((item) => item.name);
  const selectedIndex = selectedTab === null ? -1 : names.findIndex((name) => rowTabId(cid, { kind, vhost, name }) === selectedTab);

  // A selected item outside the rendered window has no element to scroll to: scroll the tree to its place.
  useEffect(() => {
    if (selectedIndex < 0) return;
    const frame = requestAnimationFrame(() => {
      const list = listRef.current;
      const scroller = list?.closest<HTMLElement>(`[${treeScrollerAttribute}]`);
      if (!list || !scroller) return;
      const row = list.querySelector<HTMLElement>('[aria-selected="true"]');
      if (row) {
        row.scrollIntoView({ block: "nearest" });
        return;
      }
      const top = list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop + selectedIndex * rowHeight;
      if (top < scroller.scrollTop) scroller.scrollTop = top;
      else if (top + rowHeight > scroller.scrollTop + scroller.clientHeight) scroller.scrollTop = top + rowHeight - scroller.clientHeight;
    });
    return () => cancelAnimationFrame(frame);
  }, [selectedIndex]);

  const shown = [];
  for (let index = rows.start; index < rows.end; index += 1) {
    const selected = index === selectedIndex;
    if (items.group === "exchanges") {
      const exchange = items.list.items[index];
      shown.push(<ExchangeRow key={exchange.name} cid={cid} vhost={vhost} exchange={exchange} selected={selected} />);
    } else {
      const queue = items.list.items[index];
      shown.push(<QueueRow key={queue.name} cid={cid} vhost={vhost} queue={queue} selected={selected} />);
    }
  }
  return (
    <div ref={listRef} role="group" data-slot="group-items" style={{ paddingTop: rows.padTop, paddingBottom: rows.padBottom }}>
      {shown}
    </div>
  );
}

export function GroupNode({
  cid,
  vhost,
  group,
  label,
  list,
  live,
}: {
  cid: string;
  vhost: string;
  group: GroupKind;
  label: string;
  list: GroupList<TreeQueue> | GroupList<TreeExchange>;
  live: Pick<LiveResult<unknown>, "data" | "error">;
}) {
  const id = nodeIds.group(cid, vhost, group);
  const open = useNodeOpen(id);
  const selected = useSelectedTabId() === rowTabId(cid, { kind: group, vhost });
  const loaded = live.data !== undefined;
  const Icon = open ? FolderOpen : FolderClosed;

  let body = null;
  if (open) {
    if (!loaded) {
      body = live.error !== null ? <TreeNote depth={3} tone="danger">{live.error}</TreeNote> : <TreeNote depth={3}>Loading…</TreeNote>;
    } else if (list.items.length === 0) {
      body = <TreeNote depth={3}>None</TreeNote>;
    } else {
      const items = { group, list } as Items;
      body = <GroupItems cid={cid} vhost={vhost} items={items} />;
    }
  }

  return (
    <>
      <TreeRow
        depth={3}
        slot="group-row"
        label={label}
        icon={<Icon aria-hidden="true" className={iconClass} />}
        expanded={open}
        selected={selected}
        title={`Open ${label.toLowerCase()} of ${vhost}`}
        onToggle={() => explorerStore.getState().toggle(id)}
        onActivate={() => {
          openTab(cid, { kind: group, vhost });
          explorerStore.getState().setOpen(id, true);
        }}
        right={loaded ? <span className="shrink-0 text-xs text-fg-3" data-slot="group-count">{list.countText}</span> : null}
      />
      {body}
      {open && loaded && list.note !== null ? <TreeNote depth={3}>{list.note}</TreeNote> : null}
    </>
  );
}
