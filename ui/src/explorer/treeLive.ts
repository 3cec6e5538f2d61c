// The live data of the tree: keys, requests and intervals. Everything here is fetched only while the
// Explorer is the visible side panel and the node that shows it is open.
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { withQuery } from "../data/query";
import { treePageSize } from "./treeLists";

export const vhostsIntervalMs = 5000;
export const treeIntervalMs = 15000;

const get = (path: string) => (cid: string) => brokerApi(cid).get(path);

export const treeLive = {
  vhosts: {
    key: (cid: string) => `${cid}:vhosts`,
    fetch: get(withQuery(apiPaths.vhosts, { columns: "name,messages" })),
  },
  totals: {
    key: (cid: string) => `${cid}:tree:totals`,
    fetch: get(withQuery(apiPaths.overview, { columns: "object_totals" })),
  },
  nodes: {
    key: (cid: string) => `${cid}:tree:nodes`,
    fetch: get(
      withQuery(apiPaths.nodes, {
        columns:
          "name,running,mem_alarm,mem_used,mem_limit,disk_free_alarm,disk_free,disk_free_limit,fd_used,fd_total,sockets_used,sockets_total,partitions",
      }),
    ),
  },
  queues: {
    key: (cid: string, vhost: string) => `${cid}:tree:${vhost}:queues`,
    path: (vhost: string) =>
      withQuery(apiPaths.queues(vhost), {
        columns: "name,messages,messages_ready,messages_unacknowledged,consumers,type,state",
        page: 1,
        page_size: treePageSize,
      }),
  },
  exchanges: {
    key: (cid: string, vhost: string) => `${cid}:tree:${vhost}:exchanges`,
    path: (vhost: string) => withQuery(apiPaths.exchanges(vhost), { columns: "name,type", page: 1, page_size: treePageSize }),
  },
};
