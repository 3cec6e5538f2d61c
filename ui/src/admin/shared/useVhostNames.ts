import { useMemo } from "react";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";

const noNames: readonly string[] = [];

/** Sorted with the locale's comparison, as every list of names offered for a choice is. */
export function sortedNames(names: Iterable<string>): string[] {
  return [...names].sort((a, b) => a.localeCompare(b));
}

/** The connection's virtual host names, sorted; empty until loaded. Fetched once and when invalidated. */
export function useVhostNames(connectionId: string, enabled = true): readonly string[] {
  const { data } = useLive(
    `${connectionId}:admin:vhost-names`,
    () => brokerApi(connectionId).get<{ name: string }[]>(withQuery(apiPaths.vhosts, { columns: "name" })),
    { interval: 0, enabled },
  );
  return useMemo(() => (Array.isArray(data) ? sortedNames(data.map((vhost) => vhost.name)) : noNames), [data]);
}
