// The Limits section's live entry: every limit, and the names a new limit may be set on.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { withQuery } from "../../data/query";
import type { LimitEntry } from "../users/userRows";
import { sortedNames } from "../shared/useVhostNames";

export interface LimitsData {
  vhostLimits: LimitEntry[];
  userLimits: LimitEntry[];
  vhostNames: string[];
  userNames: string[];
}

export function limitsKey(connectionId: string): string {
  return `${connectionId}:admin:limits`;
}

/** Both kinds of limits (a failure of either counts as none), and the vhost and user names, sorted. */
export async function fetchLimitsData(connectionId: string): Promise<LimitsData> {
  const api = brokerApi(connectionId);
  const [vhostLimits, userLimits, vhosts, users] = await Promise.all([
    api.get<LimitEntry[]>(apiPaths.vhostLimits).catch(() => []),
    api.get<LimitEntry[]>(apiPaths.userLimits).catch(() => []),
    api.get<{ name: string }[]>(withQuery(apiPaths.vhosts, { columns: "name" })),
    api.get<{ name: string }[]>(withQuery(apiPaths.users, { columns: "name" })),
  ]);
  return {
    vhostLimits: vhostLimits ?? [],
    userLimits: userLimits ?? [],
    vhostNames: sortedNames((vhosts ?? []).map((vhost) => vhost.name)),
    userNames: sortedNames((users ?? []).map((user) => user.name)),
  };
}
