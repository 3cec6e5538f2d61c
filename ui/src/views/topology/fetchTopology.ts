// Reads what the topology view draws of one virtual host: four lists at once, then the publishers
// of the busiest exchanges.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { withQuery } from "../../data/query";
import { listRows, pageInfo } from "../../data/usePagedList";
import type { TopologyBinding, TopologyData, TopologyExchange, TopologyQueue } from "./topologyData";

export const topologyPageSize = 500;
const publisherSources = 8;

interface ListedExchange {
  name: string;
  type: string;
  internal?: boolean;
  policy?: string | null;
  arguments?: Record<string, unknown> | null;
  message_stats?: { publish_in_details?: { rate?: number } };
}

interface ChannelDetails {
  connection_name?: string;
  name?: string;
}

/** A client connection's name from a channel's details: the connection, else the channel, without " -> …". */
export function clientName(details: ChannelDetails | null | undefined): string {
  const name = details?.connection_name || details?.name || "";
  const arrow = name.indexOf(" -> ");
  return arrow === -1 ? name : name.slice(0, arrow);
}

/** One entry per distinct pair, empty names dropped. */
function distinct<T extends { name: string }>(entries: T[], key: (entry: T) => string): T[] {
  const seen = new Set<string>();
  return entries.filter((entry) => {
    const id = `${entry.name}\u0000${key(entry)}`;
    if (entry.name === "" || seen.has(id)) return false;
    seen.add(id);
    return true;
  });
}

export async function fetchTopology(connectionId: string, vhost: string): Promise<TopologyData> {
  const api = brokerApi(connectionId);
  const page = { page: 1, page_size: topologyPageSize };
  const [exchangeAnswer, queueAnswer, bindingAnswer, consumerAnswer] = await Promise.all([
    // Arguments too, for the alternate exchange a trace doesn't follow.
    api.get(withQuery(apiPaths.exchanges(vhost), { columns: "name,type,internal,policy,message_stats,arguments", ...page })),
    api.get(withQuery(apiPaths.queues(vhost), { columns: "name,type,arguments,policy,effective_policy_definition", ...page })),
    api.get(withQuery(apiPaths.bindings(vhost), { columns: "source,destination,destination_type,routing_key,arguments,properties_key" })),
    api.get(withQuery(apiPaths.consumers(vhost), { columns: "queue,channel_details" })),
  ]);

  const exchanges: TopologyExchange[] = listRows<ListedExchange>(exchangeAnswer).map((entry) => ({
    name: entry.name,
    type: entry.type,
    internal: entry.internal ?? false,
    policy: entry.policy ?? null,
    rate: entry.message_stats?.publish_in_details?.rate ?? 0,
    arguments: entry.arguments ?? null,
  }));

  const busiest = exchanges
    .filter((entry) => entry.name !== "" && entry.rate > 0)
    .sort((a, b) => b.rate - a.rate)
    .slice(0, publisherSources);
  const incoming = await Promise.all(
    busiest.map(async (entry) => {
      try {
        const answer = await api.get<{ incoming?: { channel_details?: ChannelDetails }[] }>(
          withQuery(apiPaths.exchange(vhost, entry.name), { columns: "name,incoming" }),
        );
        return (answer?.incoming ?? []).map((source) => ({ name: clientName(source.channel_details), exchange: entry.name }));
      } catch {
        // Only this exchange's publishers are lost.
        return [];
      }
    }),
  );

  const consumers = listRows<{ queue?: { name?: string }; channel_details?: ChannelDetails }>(consumerAnswer).map((entry) => ({
    name: clientName(entry.channel_details),
    queue: entry.queue?.name ?? "",
  }));

  const queues = listRows<TopologyQueue>(queueAnswer);
  const info = pageInfo(queueAnswer);
  return {
    exchanges,
    queues,
    bindings: listRows<TopologyBinding>(bindingAnswer),
    publishers: distinct(incoming.flat(), (entry) => entry.exchange),
    consumers: distinct(consumers, (entry) => entry.queue),
    queuesTotal: Array.isArray(queueAnswer) ? queues.length : info.total,
  };
}
