// The query a server-sorted list sends, and the rules that keep its sort and page in step with what
// the user chose. Plain logic, no React.
import { filterQuery, type QueryParams } from "../../data/query";
import type { SortState } from "../../kit/table";

/** Table column id → the management API's sort field; a column not listed can't be sorted. */
export type SortFields = Readonly<Record<string, string>>;

export const connectionSortFields: SortFields = {
  client: "user_provided_name",
  address: "name",
  user: "user",
  vhost: "vhost",
  state: "state",
  protocol: "protocol",
  channels: "channels",
  recv: "recv_oct_details.rate",
  send: "send_oct_details.rate",
};

export const channelSortFields: SortFields = {
  connection: "name",
  number: "number",
  user: "user",
  vhost: "vhost",
  state: "state",
  prefetch: "prefetch_count",
  unacked: "messages_unacknowledged",
  unconfirmed: "messages_unconfirmed",
  consumers: "consumer_count",
  publish: "message_stats.publish_details.rate",
  ack: "message_stats.ack_details.rate",
  deliver: "message_stats.deliver_get_details.rate",
};

export const queueSortFields: SortFields = {
  name: "name",
  vhost: "vhost",
  type: "type",
  state: "state",
  ready: "messages_ready",
  unacked: "messages_unacknowledged",
  total: "messages",
  in: "message_stats.publish_details.rate",
  out: "message_stats.deliver_get_details.rate",
  consumers: "consumers",
  node: "node",
  leader: "leader",
  memory: "memory",
};

export const exchangeSortFields: SortFields = {
  name: "name",
  vhost: "vhost",
  type: "type",
  in: "message_stats.publish_in_details.rate",
  out: "message_stats.publish_out_details.rate",
  policy: "policy",
};

/**
 * The sort after the table asked for `requested`: a cleared sort stays cleared (the server's own
 * order), a column without a sort field leaves the current sort as it was.
 */
export function nextListSort(current: SortState, requested: SortState, fields: SortFields): SortState {
  if (requested === null) return null;
  return Object.hasOwn(fields, requested.column) ? requested : current;
}

/** The sort parameters: none without a sort, `sort_reverse` only when descending. */
export function sortParams(sort: SortState, fields: SortFields): QueryParams {
  if (sort === null || !Object.hasOwn(fields, sort.column)) return {};
  return sort.desc ? { sort: fields[sort.column], sort_reverse: true } : { sort: fields[sort.column] };
}

/** `columns`, then the name filter, then the sort, in the order the requests carry them. */
export function listQuery(columns: string, filter: QueryParams, sort: SortState, fields: SortFields): QueryParams {
  return { columns, ...filter, ...sortParams(sort, fields) };
}

/** The name filter of a list: `filterQuery` of the text. */
export const nameFilter = (text: string): QueryParams => filterQuery(text);

/**
 * The page shown: the one the user moved to while the list's query stayed the same, else page 1. A
 * new filter, sort, virtual host or switch gives a new query key and so starts again at the top.
 */
export function currentPage(paging: { key: string; page: number }, key: string): number {
  return paging.key === key ? paging.page : 1;
}

// Every character a broker pattern gives a meaning to, the dot included.
const patternSyntax = /[.^$*+?()[\]{}|\\]/g;
// The characters that make `filterQuery` send a pattern at all.
const patternTrigger = /[\^$*+?()[\]{}|\\]/;

/**
 * The filter text for a tab's focus, such as a connection's name: text that `filterQuery` would send
 * as a pattern is escaped so it matches itself (an IPv6 peer's "[::1]:5000 -> [::1]:5672" would
 * otherwise be a character class), and plain text stays as it is.
 */
export function literalFilter(text: string): string {
  return patternTrigger.test(text) ? text.replace(patternSyntax, "\\$&") : text;
}
