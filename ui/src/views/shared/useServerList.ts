// The state of a list the broker pages, filters and sorts: the filter text and its settled value,
// the sort, the page (back to 1 whenever the query changes) and the page's answer.
import { useState } from "react";
import type { QueryParams } from "../../data/query";
import { useDebounced } from "../../data/useDebounced";
import { usePagedList, type PagedList } from "../../data/usePagedList";
import type { SortState } from "../../kit/table";
import { currentPage, listQuery, nameFilter, nextListSort, type SortFields } from "./listQuery";

export interface ServerListOptions {
  connectionId: string;
  /** The live-data scope, such as "queues:" and the tab's id. */
  scope: string;
  /** A path of `apiPaths`. */
  base: string;
  columns: string;
  fields: SortFields;
  initialSort: SortState;
  initialFilter?: string;
  shown: boolean;
  /** The name filter of the settled text; `filterQuery` when not given. */
  filterOf?: (text: string) => QueryParams;
  /** Anything else whose change starts the list again at page 1 (a switch, a local choice). */
  resetOn?: string;
}

export interface ServerList<T> {
  filter: string;
  setFilter: (text: string) => void;
  /** The filter text the shown query was made from. */
  settledFilter: string;
  sort: SortState;
  /** Told what the table asks for; a column the API can't sort by keeps the current sort. */
  requestSort: (sort: SortState) => void;
  /** Sets the sort outright (a mode that implies one). */
  setSort: (sort: SortState) => void;
  page: number;
  setPage: (page: number) => void;
  list: PagedList<T>;
}

export function useServerList<T>(options: ServerListOptions): ServerList<T> {
  const { connectionId, scope, base, columns, fields, initialSort, initialFilter = "", shown, filterOf = nameFilter, resetOn = "" } = options;
  const [filter, setFilter] = useState(initialFilter);
  const settledFilter = useDebounced(filter, 300);
  const [sort, setSort] = useState<SortState>(initialSort);
  const query = listQuery(columns, filterOf(settledFilter), sort, fields);
  const queryKey = JSON.stringify([base, query, resetOn]);
  const [paging, setPaging] = useState({ key: queryKey, page: 1 });
  const page = currentPage(paging, queryKey);
  const list = usePagedList<T>({ connectionId, scope, base, page, query, enabled: shown });
  return {
    filter,
    setFilter,
    settledFilter,
    sort,
    requestSort: (requested) => setSort((current) => nextListSort(current, requested, fields)),
    setSort,
    page,
    setPage: (next) => setPaging({ key: queryKey, page: next }),
    list,
  };
}
