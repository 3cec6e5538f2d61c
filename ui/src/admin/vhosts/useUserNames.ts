import { useMemo } from "react";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { sortedNames } from "../shared/useVhostNames";

const noNames: readonly string[] = [];

/** The connection's user names, sorted; fetched once and when invalidated. */
export function useUserNames(connectionId: string): readonly string[] {
  const { data } = useLive(
    `${connectionId}:admin:user-names`,
    () => brokerApi(connectionId).get<{ name: string }[]>(withQuery(apiPaths.users, { columns: "name" })),
    { interval: 0 },
  );
  return useMemo(() => (Array.isArray(data) ? sortedNames(data.map((user) => user.name)) : noNames), [data]);
}
