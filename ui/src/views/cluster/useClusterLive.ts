// The overview tab's live data: the cluster's overview with ten minutes of samples, its nodes, the
// problem inputs and the eight fullest queues.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive, type LiveResult } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { listRows } from "../../data/usePagedList";
import type { SampleHistory } from "../../kit/chart";
import { fetchProblemInputs, problemsKey, type ProblemInputs } from "../../problems";
import type { QueueRow } from "../lists/queueRows";
import type { NodeRow } from "./nodeFacts";
import { useNodes } from "./useNodes";

type Rate = SampleHistory & { rate?: number };

export interface OverviewAnswer {
  cluster_name?: string;
  rabbitmq_version?: string;
  management_version?: string;
  erlang_version?: string;
  node?: string;
  queue_totals?: {
    messages?: number;
    messages_ready?: number;
    messages_unacknowledged?: number;
    messages_ready_details?: SampleHistory;
    messages_unacknowledged_details?: SampleHistory;
  };
  object_totals?: { connections?: number; channels?: number; exchanges?: number; queues?: number; consumers?: number };
  message_stats?: { publish_details?: Rate; confirm_details?: Rate; deliver_get_details?: Rate; ack_details?: Rate };
  listeners?: { node?: string; protocol?: string; port?: number }[];
}

const overviewPath = withQuery(apiPaths.overview, {
  columns: "cluster_name,rabbitmq_version,management_version,erlang_version,node,queue_totals,object_totals,message_stats,listeners",
  lengths_age: 600,
  lengths_incr: 10,
  msg_rates_age: 600,
  msg_rates_incr: 10,
});

const topQueuesPath = withQuery(apiPaths.queues(), {
  columns:
    "name,vhost,type,state,messages,messages_ready,messages_unacknowledged,consumers,message_stats.publish_details.rate,message_stats.deliver_get_details.rate",
  page: 1,
  page_size: 8,
  sort: "messages",
  sort_reverse: true,
});

export interface ClusterLive {
  overview: LiveResult<OverviewAnswer>;
  nodes: LiveResult<NodeRow[]>;
  problems: LiveResult<ProblemInputs>;
  topQueues: LiveResult<QueueRow[]>;
}

export function useClusterLive(connectionId: string, shown: boolean): ClusterLive {
  const api = brokerApi(connectionId);
  const overview = useLive<OverviewAnswer>(`${connectionId}:overview`, () => api.get(overviewPath), { interval: 10000, enabled: shown });
  const nodes = useNodes(connectionId, shown);
  const problems = useLive<ProblemInputs>(problemsKey(connectionId), () => fetchProblemInputs(connectionId), { interval: 5000, enabled: shown });
  const topQueues = useLive<QueueRow[]>(`${connectionId}:queues:top`, async () => listRows<QueueRow>(await api.get(topQueuesPath)), {
    interval: 5000,
    enabled: shown,
  });
  return { overview, nodes, problems, topQueues };
}
