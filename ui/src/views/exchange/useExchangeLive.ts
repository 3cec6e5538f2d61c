// The exchange tab's live data: the exchange with its rate histories, its bindings out and its
// bindings in (none for the default exchange, which no exchange can be bound to).
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive, type LiveResult } from "../../data/liveCache";
import { historyParams, withQuery } from "../../data/query";
import type { SampleHistory } from "../../kit/chart";
import type { BindingRow } from "./exchangeBindings";

export interface ExchangeRecord {
  name: string;
  vhost: string;
  type?: string;
  durable?: boolean;
  auto_delete?: boolean;
  internal?: boolean;
  policy?: string | null;
  arguments?: Record<string, unknown>;
  message_stats?: {
    publish_in?: number;
    publish_out?: number;
    publish_in_details?: SampleHistory & { rate?: number };
    publish_out_details?: SampleHistory & { rate?: number };
  };
}

export interface ExchangeLive {
  exchange: LiveResult<ExchangeRecord>;
  outgoing: LiveResult<BindingRow[]>;
  /** Null for the default exchange. */
  incoming: LiveResult<BindingRow[]> | null;
}

export function useExchangeLive(connectionId: string, vhost: string, name: string, shown: boolean): ExchangeLive {
  const api = brokerApi(connectionId);
  const key = `${connectionId}:exchange:${vhost}:${name}`;
  const exchangePath = withQuery(apiPaths.exchange(vhost, name), historyParams(600, 10));
  const exchange = useLive<ExchangeRecord>(key, () => api.get(exchangePath), { interval: 5000, enabled: shown });
  const outgoing = useLive<BindingRow[]>(`${key}:out`, () => api.get(apiPaths.exchangeBindingsSource(vhost, name)), {
    interval: 10000,
    enabled: shown,
  });
  const isDefault = name === "";
  const incoming = useLive<BindingRow[]>(isDefault ? null : `${key}:in`, () => api.get(apiPaths.exchangeBindingsDestination(vhost, name)), {
    interval: 10000,
    enabled: shown,
  });
  return { exchange, outgoing, incoming: isDefault ? null : incoming };
}
