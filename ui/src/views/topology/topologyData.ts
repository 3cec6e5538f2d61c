// The records the topology view draws from, as fetched from the management API. No React.
import type { RoutingBinding } from "../../data/routing";

export interface TopologyExchange {
  name: string;
  type: string;
  internal: boolean;
  policy: string | null;
  /** Messages published in per second. */
  rate: number;
  /** Read for the alternate exchange a trace can't follow. */
  arguments?: Record<string, unknown> | null;
}

export interface TopologyQueue {
  name: string;
  type?: string;
  arguments?: Record<string, unknown> | null;
  policy?: string | null;
  effective_policy_definition?: Record<string, unknown> | null;
}

export interface TopologyBinding extends RoutingBinding {
  properties_key?: string;
}

export interface TopologyData {
  exchanges: TopologyExchange[];
  queues: TopologyQueue[];
  bindings: TopologyBinding[];
  /** Client connections seen publishing to an exchange, one per pair. */
  publishers: { name: string; exchange: string }[];
  /** Client connections consuming from a queue, one per pair. */
  consumers: { name: string; queue: string }[];
  queuesTotal: number;
}
