// The Virtual hosts section's live entries: the vhosts with their permissions and limits, and the
// number of queues in each.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { withQuery } from "../../data/query";
import type { LimitEntry, PermissionEntry } from "../users/userRows";
import { vhostColumns, type BrokerVhost, type VhostsData } from "./vhostRows";

export function vhostsKey(connectionId: string): string {
  return `${connectionId}:admin:vhosts`;
}

/** Vhosts, permissions and vhost limits; a failure of the limits counts as none. */
export async function fetchVhostsData(connectionId: string): Promise<VhostsData> {
  const api = brokerApi(connectionId);
  const [vhosts, permissions, vhostLimits] = await Promise.all([
    api.get<BrokerVhost[]>(withQuery(apiPaths.vhosts, { columns: vhostColumns })),
    api.get<PermissionEntry[]>(apiPaths.permissions),
    api.get<LimitEntry[]>(apiPaths.vhostLimits).catch(() => []),
  ]);
  return { vhosts: vhosts ?? [], permissions: permissions ?? [], vhostLimits: vhostLimits ?? [] };
}

/** The number of queues in each vhost, asked for all at once; a vhost whose count failed is left out. */
export async function fetchQueueCounts(connectionId: string, names: readonly string[]): Promise<Record<string, number>> {
  const api = brokerApi(connectionId);
  const answers = await Promise.allSettled(
    names.map((name) => api.get<{ filtered_count?: number }>(withQuery(apiPaths.queues(name), { columns: "name", page: 1, page_size: 1 }))),
  );
  const counts: Record<string, number> = {};
  answers.forEach((answer, index) => {
    if (answer.status === "fulfilled") counts[names[index]] = answer.value?.filtered_count ?? 0;
  });
  return counts;
}
