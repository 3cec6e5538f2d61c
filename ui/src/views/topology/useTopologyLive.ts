import { useMemo } from "react";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive, type LiveResult } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { listRows } from "../../data/usePagedList";
import { fetchTopology, topologyPageSize } from "./fetchTopology";
import type { TopologyData } from "./topologyData";
import type { QueueCounts } from "./TopologyDrawing";

const slowIntervalMs = 30_000;

export interface TopologyLive {
  vhosts: LiveResult<string[]>;
  vhost: string | null;
  topology: LiveResult<TopologyData>;
  counts: QueueCounts | undefined;
}

/**
 * The view's live entries: the virtual hosts, a sample of queues that picks one when the tab names
 * none, the chosen virtual host's topology and its queue counts. Nothing is fetched while not shown.
 */
export function useTopologyLive(connectionId: string, chosen: string | null, shown: boolean): TopologyLive {
  const api = () => brokerApi(connectionId);
  const vhosts = useLive(
    `${connectionId}:topology:vhosts`,
    async () => listRows<{ name: string }>(await api().get(withQuery(apiPaths.vhosts, { columns: "name" }))).map((entry) => entry.name),
    { interval: slowIntervalMs, enabled: shown },
  );
  const sample = useLive(
    chosen === null ? `${connectionId}:topology:sample` : null,
    async () =>
      listRows<{ vhost: string }>(await api().get(withQuery(apiPaths.queues(), { columns: "vhost", page: 1, page_size: topologyPageSize }))).map(
        (entry) => entry.vhost,
      ),
    { interval: 0, enabled: shown },
  );

  const names = vhosts.data;
  let vhost = chosen;
  if (vhost === null && names && names.length > 0) {
    if (sample.data) vhost = names.find((name) => sample.data!.includes(name)) ?? names[0];
    else if (sample.error !== null) vhost = names[0];
  }

  const topology = useLive(vhost === null ? null : `${connectionId}:topology:${vhost}`, () => fetchTopology(connectionId, vhost!), {
    interval: slowIntervalMs,
    enabled: shown,
  });
  const countsLive = useLive(
    vhost === null ? null : `${connectionId}:topology:${vhost}:counts`,
    async () =>
      listRows<{ name: string; messages?: number; consumers?: number }>(
        await api().get(withQuery(apiPaths.queues(vhost!), { columns: "name,messages,consumers", page: 1, page_size: topologyPageSize })),
      ),
    { enabled: shown },
  );
  const counts = useMemo(
    () =>
      countsLive.data
        ? new Map(
            countsLive.data
              .filter((entry) => typeof entry.messages === "number")
              .map((entry) => [entry.name, { messages: entry.messages!, consumers: entry.consumers ?? 0 }]),
          )
        : undefined,
    [countsLive.data],
  );
  return { vhosts, vhost, topology, counts };
}
