import { useEffect, useMemo, useState } from "react";
import { useConnectionsStore } from "../data/connectionsStore";
import { narrowResults, searchDebounceMs, searchKey, type FoundObject, type SearchFailure } from "./objectSearch";
import { searchConnection } from "./searchConnection";

export interface ObjectSearch {
  results: FoundObject[];
  /** A search for the current query is waiting or running. */
  loading: boolean;
  /** Connections whose search failed, from the last search that finished. */
  failures: SearchFailure[];
}

interface StoredSearch {
  key: string;
  results: FoundObject[];
  failures: SearchFailure[];
}

const idle: ObjectSearch = { results: [], loading: false, failures: [] };

/**
 * Searches every connected cluster for the query, 180 ms after it last changed. While a newer search
 * runs, the older results are shown narrowed to the new query, so the list never empties while typing.
 */
export function useObjectSearch(query: string, enabled = true): ObjectSearch {
  const sessions = useConnectionsStore((state) => state.sessions);
  const connectedIds = useMemo(() => Object.keys(sessions).sort(), [sessions]);
  const key = searchKey(connectedIds, query, enabled);
  const [stored, setStored] = useState<StoredSearch | null>(null);

  useEffect(() => {
    if (key === "") return;
    const trimmed = query.trim();
    let superseded = false;
    const timer = setTimeout(async () => {
      const answers = await Promise.all(connectedIds.map((cid) => searchConnection(cid, trimmed)));
      if (superseded) return;
      setStored({
        key,
        results: answers.flatMap((answer) => answer.objects),
        failures: answers.flatMap((answer, index) =>
          answer.error === null ? [] : [{ cid: connectedIds[index], error: answer.error }],
        ),
      });
    }, searchDebounceMs);
    return () => {
      superseded = true;
      clearTimeout(timer);
    };
    // The key holds the ids and the trimmed query, so nothing else needs to start a search.
  }, [key]);

  return useMemo(() => {
    if (key === "") return idle;
    if (stored?.key === key) return { results: stored.results, loading: false, failures: stored.failures };
    return { results: stored ? narrowResults(stored.results, query) : [], loading: true, failures: stored?.failures ?? [] };
  }, [key, stored, query]);
}
