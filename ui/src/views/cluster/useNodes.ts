// The cluster's nodes, shared by the overview and the nodes tab.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive, type LiveResult } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import type { NodeRow } from "./nodeFacts";

const nodesPath = withQuery(apiPaths.nodes, {
  columns:
    "name,type,running,uptime,mem_used,mem_limit,mem_alarm,disk_free,disk_free_limit,disk_free_alarm,fd_used,fd_total,sockets_used,sockets_total,proc_used,proc_total,partitions,enabled_plugins,being_drained,run_queue,processors,os_pid,erlang_version,rabbitmq_version",
});

/** The live entry of `<cid>:nodes`, polled every 5 s while enabled. */
export function useNodes(connectionId: string, enabled: boolean): LiveResult<NodeRow[]> {
  return useLive<NodeRow[]>(`${connectionId}:nodes`, () => brokerApi(connectionId).get(nodesPath), { interval: 5000, enabled });
}
