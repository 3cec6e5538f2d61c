// What the problem rules need of one connection: its 500 fullest queues and its nodes, asked for at once.
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { withQuery } from "../data/query";
import { listRows } from "../data/usePagedList";
import type { NodeRecord, QueueRecord } from "./problemRules";

export interface ProblemInputs {
  queues: QueueRecord[];
  nodes: NodeRecord[];
}

export const problemQueuesPath = withQuery(apiPaths.queues(), {
  columns: "name,vhost,type,state,messages,messages_ready,messages_unacknowledged,consumers",
  page: 1,
  page_size: 500,
  sort: "messages",
  sort_reverse: true,
});

export const problemNodesPath = withQuery(apiPaths.nodes, {
  columns:
    "name,running,mem_used,mem_limit,mem_alarm,disk_free,disk_free_limit,disk_free_alarm,fd_used,fd_total,sockets_used,sockets_total,partitions",
});

/** Both requests go out together; when either fails, the whole fetch fails. */
export async function fetchProblemInputs(connectionId: string): Promise<ProblemInputs> {
  const api = brokerApi(connectionId);
  const [queues, nodes] = await Promise.all([api.get(problemQueuesPath), api.get(problemNodesPath)]);
  return { queues: listRows<QueueRecord>(queues), nodes: listRows<NodeRecord>(nodes) };
}

/** The live-data key of a connection's problem inputs, shared by the panel and the all-clusters view. */
export const problemsKey = (connectionId: string) => `${connectionId}:problems`;
