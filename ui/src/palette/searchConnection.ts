// One connection's part of an object search: three requests at once through its management API.
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { errorText } from "../data/errorText";
import { withQuery } from "../data/query";
import { foundObjects, searchPageSize, type FoundObject } from "./objectSearch";

export interface ConnectionSearch {
  objects: FoundObject[];
  /** The first failed request's error; the answers that came still count. */
  error: string | null;
}

/**
 * The name filter goes out as plain text with `use_regex` false said outright: a query holding
 * brackets or other pattern characters is searched for as it stands.
 */
export function searchPaths(query: string): { queues: string; exchanges: string; vhosts: string } {
  const name = query.trim();
  const paging = { page: 1, page_size: searchPageSize, name, use_regex: false };
  return {
    queues: withQuery(apiPaths.queues(), { columns: "name,vhost,messages,type", ...paging }),
    exchanges: withQuery(apiPaths.exchanges(), { columns: "name,vhost,type", ...paging }),
    vhosts: withQuery(apiPaths.vhosts, { columns: "name" }),
  };
}

export async function searchConnection(connectionId: string, query: string): Promise<ConnectionSearch> {
  const paths = searchPaths(query);
  // A failure (including no session) is kept apart from "no match"; the first in request order is reported.
  const failures: (string | null)[] = [null, null, null];
  const ask = async (path: string, index: number): Promise<unknown> => {
    try {
      return await brokerApi(connectionId).get(path);
    } catch (error) {
      failures[index] = errorText(error);
      return undefined;
    }
  };
  const [queues, exchanges, vhosts] = await Promise.all([
    ask(paths.queues, 0),
    ask(paths.exchanges, 1),
    ask(paths.vhosts, 2),
  ]);
  const error = failures.find((failure) => failure !== null) ?? null;
  return { objects: foundObjects(connectionId, query, { queues, exchanges, vhosts }), error };
}
