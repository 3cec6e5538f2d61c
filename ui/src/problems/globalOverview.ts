// The overview figures the all-clusters view shows per connection, with five and ten minutes of history.
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { withQuery } from "../data/query";
import type { GlobalOverview } from "./globalFigures";

export const globalOverviewPath = withQuery(apiPaths.overview, {
  columns:
    "cluster_name,rabbitmq_version,queue_totals,object_totals,message_stats.publish_details,message_stats.deliver_get_details",
  lengths_age: 300,
  lengths_incr: 10,
  msg_rates_age: 600,
  msg_rates_incr: 10,
});

export const globalOverviewKey = (connectionId: string) => `${connectionId}:overview:global`;

export function fetchGlobalOverview(connectionId: string): Promise<GlobalOverview> {
  return brokerApi(connectionId).get<GlobalOverview>(globalOverviewPath);
}
