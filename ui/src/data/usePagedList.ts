// A paged list view's data: one page of a management API list through the live data cache, kept on
// screen while another page, filter or sort loads.
import { useEffect, useRef } from "react";
import { brokerApi } from "./brokerApi";
import { dropUnusedLive, useLive } from "./liveCache";
import { withQuery, type QueryParams } from "./query";

const pageSize = 500;

/** Paging facts of a list answer. */
export interface PageInfo {
  page: number;
  pageCount: number;
  filtered: number;
  total: number;
}

/** A paged answer of the management API; unpaged answers are plain arrays. */
interface PagedAnswer {
  items?: unknown[];
  page?: number;
  page_count?: number;
  item_count?: number;
  filtered_count?: number;
  total_count?: number;
}

const isPaged = (answer: unknown): answer is PagedAnswer =>
  typeof answer === "object" && answer !== null && !Array.isArray(answer);

/** The rows of a list answer, paged or not; none without an answer. */
export function listRows<T = unknown>(answer: unknown): T[] {
  if (Array.isArray(answer)) return answer as T[];
  if (isPaged(answer)) return (answer.items ?? []) as T[];
  return [];
}

/** The paging facts of a list answer; an array is one page of all its rows. */
export function pageInfo(answer: unknown): PageInfo {
  if (Array.isArray(answer)) return { page: 1, pageCount: 1, filtered: answer.length, total: answer.length };
  if (!isPaged(answer)) return { page: 1, pageCount: 1, filtered: 0, total: 0 };
  return {
    page: answer.page ?? 1,
    pageCount: Math.max(1, answer.page_count ?? 1),
    filtered: answer.filtered_count ?? answer.item_count ?? 0,
    total: answer.total_count ?? answer.filtered_count ?? 0,
  };
}

export interface PagedListOptions {
  connectionId: string;
  /** A short word naming the view, such as "queues". */
  scope: string;
  /** A path of `apiPaths`. */
  base: string;
  /** From 1. */
  page: number;
  /** Further parameters, after `page` and `page_size`; may replace `page_size`. */
  query?: QueryParams;
  enabled?: boolean;
}

export interface PagedList<T> {
  rows: T[];
  info: PageInfo;
  /** The answer shown: the current key's, or the last one while it loads. */
  answer: unknown;
  error: string | null;
  loading: boolean;
  updatedAt: number;
  refresh: () => Promise<void>;
  /** The shown answer belongs to the current page, filter and sort. */
  fresh: boolean;
}

export function usePagedList<T = unknown>(options: PagedListOptions): PagedList<T> {
  const { connectionId, scope, base, page, query, enabled = true } = options;
  const path = withQuery(base, { page, page_size: pageSize, ...query });
  // The closing "#" keeps the key from being a prefix of another page's key when it is dropped.
  const key = `${connectionId}:${scope}:${path}#`;
  const live = useLive(key, () => brokerApi(connectionId).get(path), { enabled });

  const lastAnswer = useRef<unknown>(undefined);
  const fresh = live.data !== undefined;
  if (fresh) lastAnswer.current = live.data;
  const answer = fresh ? live.data : lastAnswer.current;

  // Another page or filter leaves the previous key's entry behind; it goes a tick later, once this
  // view no longer uses it. A view still showing that key (another pane, or this one after a quick
  // change back) keeps it: removing it would leave that view on an entry nothing polls.
  const shownKey = useRef(key);
  useEffect(() => {
    const previous = shownKey.current;
    shownKey.current = key;
    if (previous !== key) setTimeout(() => dropUnusedLive(previous), 0);
  }, [key]);

  return {
    rows: listRows<T>(answer),
    info: pageInfo(answer),
    answer,
    error: live.error,
    loading: live.loading,
    updatedAt: live.updatedAt,
    refresh: live.refresh,
    fresh,
  };
}
