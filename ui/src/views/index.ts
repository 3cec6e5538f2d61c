// The broker views of a connected cluster, registered with the shell's tab strip: the overview and
// nodes, connections and channels, the queue, stream and exchange lists and the exchange tab. Each
// view's code loads the first time a tab of its kind is shown.
import { registerTabViews } from "../shell/tabs/tabViews";

registerTabViews({
  overview: () => import("./cluster/ClusterOverview"),
  nodes: () => import("./cluster/NodesView"),
  connections: () => import("./clients/ConnectionsView"),
  channels: () => import("./clients/ChannelsView"),
  queues: () => import("./lists/QueuesView"),
  streams: () => import("./lists/QueuesView"),
  exchanges: () => import("./lists/ExchangesView"),
  exchange: () => import("./exchange/ExchangeView"),
});
