// A virtual host in the tree with its Exchanges, Queues and Streams groups. Queues and Streams share
// one fetch, made while either is open; Exchanges has its own.
import { Box } from "lucide-react";
import { useMemo } from "react";
import { brokerApi } from "../data/brokerApi";
import { useLive } from "../data/liveCache";
import { formatCompact, formatInt } from "../kit/format";
import { explorerStore, useNodeOpen } from "./explorerStore";
import { GroupNode } from "./GroupNode";
import { vhostMenu } from "./menus";
import { RowActions } from "./RowActions";
import { exchangeGroup, queueGroups } from "./treeLists";
import { treeIntervalMs, treeLive } from "./treeLive";
import { nodeIds } from "./treeNodes";
import { TreeRow } from "./TreeRow";

export function VhostNode({ cid, vhost, messages, shown }: { cid: string; vhost: string; messages: number | null; shown: boolean }) {
  const id = nodeIds.vhost(cid, vhost);
  const open = useNodeOpen(id);
  const queuesOpen = useNodeOpen(nodeIds.group(cid, vhost, "queues"));
  const streamsOpen = useNodeOpen(nodeIds.group(cid, vhost, "streams"));
  const exchangesOpen = useNodeOpen(nodeIds.group(cid, vhost, "exchanges"));

  const queuesPath = treeLive.queues.path(vhost);
  const queues = useLive(treeLive.queues.key(cid, vhost), () => brokerApi(cid).get(queuesPath), {
    interval: treeIntervalMs,
    enabled: shown && open && (queuesOpen || streamsOpen),
  });
  const exchangesPath = treeLive.exchanges.path(vhost);
  const exchanges = useLive(treeLive.exchanges.key(cid, vhost), () => brokerApi(cid).get(exchangesPath), {
    interval: treeIntervalMs,
    enabled: shown && open && exchangesOpen,
  });
  const split = useMemo(() => queueGroups(queues.data), [queues.data]);
  const exchangeList = useMemo(() => exchangeGroup(exchanges.data), [exchanges.data]);

  const count = messages !== null && messages > 0 ? (
    <span className="text-xs text-fg-3" title={`${formatInt(messages)} messages`}>
      {formatCompact(messages)}
    </span>
  ) : null;

  return (
    <>
      <TreeRow
        depth={2}
        label={vhost}
        icon={<Box aria-hidden="true" className="size-3.5 shrink-0 text-fg-3" />}
        expanded={open}
        onActivate={() => explorerStore.getState().toggle(id)}
        title={`Virtual host ${vhost}`}
        menu={{ kind: "vhost", cid, vhost }}
        right={
          <span className="flex shrink-0 items-center gap-1">
            {count}
            <RowActions label={`Actions for vhost ${vhost}`} entries={() => vhostMenu(cid, vhost)} />
          </span>
        }
      />
      {open ? (
        <div role="group">
          <GroupNode cid={cid} vhost={vhost} group="exchanges" label="Exchanges" list={exchangeList} live={exchanges} />
          <GroupNode cid={cid} vhost={vhost} group="queues" label="Queues" list={split.queues} live={queues} />
          <GroupNode cid={cid} vhost={vhost} group="streams" label="Streams" list={split.streams} live={queues} />
        </div>
      ) : null}
    </>
  );
}
