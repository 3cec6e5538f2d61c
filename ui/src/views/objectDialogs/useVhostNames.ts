import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { listRows } from "../../data/usePagedList";

/** Fetches the virtual host names of a connection, sorted. */
export async function fetchVhostNames(connectionId: string): Promise<string[]> {
  const answer = await brokerApi(connectionId).get(withQuery(apiPaths.vhosts, { columns: "name" }));
  return listRows<{ name: string }>(answer)
    .map((entry) => entry.name)
    .sort();
}

/** The connection's virtual host names under `key`, read once and again when invalidated. */
export function useVhostNames(connectionId: string, key = `${connectionId}:vhosts:names`, enabled = true): string[] | undefined {
  return useLive(enabled ? key : null, () => fetchVhostNames(connectionId), { interval: 0 }).data;
}
