import { useEffect } from "react";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive, type LiveResult } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { listRows } from "../../data/usePagedList";
import type { AlternateSource, RoutingBinding } from "../../data/routing";

/** An exchange of the routing data: what routing and the alternate-exchange note read. */
export interface PublishExchange extends AlternateSource {
  internal?: boolean;
}

export interface PublishRouting {
  exchanges: PublishExchange[];
  bindings: RoutingBinding[];
}

/** Routing data older than this is fetched again when a form mounts. */
const staleAfterMs = 30_000;

/** The live key of a virtual host's routing data, shared by every form on it. */
export function publishRoutingKey(connectionId: string, vhost: string): string {
  return `${connectionId}:publish-routing:${vhost}`;
}

export async function fetchPublishRouting(connectionId: string, vhost: string): Promise<PublishRouting> {
  const api = brokerApi(connectionId);
  const [exchanges, bindings] = await Promise.all([
    // Arguments and policy too: they tell whether an alternate exchange may take what routes nowhere.
    api.get(withQuery(apiPaths.exchanges(vhost), { columns: "name,type,internal,arguments,policy" })),
    api.get(apiPaths.bindings(vhost)),
  ]);
  return { exchanges: listRows<PublishExchange>(exchanges), bindings: listRows<RoutingBinding>(bindings) };
}

/** The exchanges and bindings of the virtual host, fetched once, again on mount when older than 30 s. */
export function usePublishRouting(connectionId: string, vhost: string): LiveResult<PublishRouting> {
  const live = useLive(publishRoutingKey(connectionId, vhost), () => fetchPublishRouting(connectionId, vhost), { interval: 0 });
  const { refresh, updatedAt } = live;
  useEffect(() => {
    if (updatedAt > 0 && Date.now() - updatedAt > staleAfterMs) void refresh();
    // Only when the form mounts or its virtual host changes.
  }, [connectionId, vhost]);
  return live;
}
