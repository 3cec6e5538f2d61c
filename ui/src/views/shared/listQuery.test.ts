import { describe, expect, it } from "vitest";
import { withQuery } from "../../data/query";
import type { SortState } from "../../kit/table";
import {
  channelSortFields,
  connectionSortFields,
  currentPage,
  exchangeSortFields,
  listQuery,
  literalFilter,
  nameFilter,
  nextListSort,
  queueSortFields,
  sortParams,
} from "./listQuery";

describe("sort fields", () => {
  it.each([
    [connectionSortFields, "client", "user_provided_name"],
    [connectionSortFields, "address", "name"],
    [connectionSortFields, "recv", "recv_oct_details.rate"],
    [connectionSortFields, "send", "send_oct_details.rate"],
    [channelSortFields, "connection", "name"],
    [channelSortFields, "prefetch", "prefetch_count"],
    [channelSortFields, "consumers", "consumer_count"],
    [channelSortFields, "deliver", "message_stats.deliver_get_details.rate"],
    [queueSortFields, "ready", "messages_ready"],
    [queueSortFields, "unacked", "messages_unacknowledged"],
    [queueSortFields, "total", "messages"],
    [queueSortFields, "in", "message_stats.publish_details.rate"],
    [queueSortFields, "out", "message_stats.deliver_get_details.rate"],
    [queueSortFields, "leader", "leader"],
    [exchangeSortFields, "in", "message_stats.publish_in_details.rate"],
    [exchangeSortFields, "out", "message_stats.publish_out_details.rate"],
  ])("maps a column to its API field (%#)", (fields, column, field) => {
    expect(fields[column]).toBe(field);
  });

  it.each([
    [connectionSortFields, "tls"],
    [connectionSortFields, "product"],
    [channelSortFields, "mode"],
    [queueSortFields, "features"],
    [exchangeSortFields, "features"],
    [queueSortFields, "toString"],
  ])("has no field for an unsortable column (%#)", (fields, column) => {
    expect(Object.hasOwn(fields, column)).toBe(false);
  });
});

describe("nextListSort", () => {
  const recvDesc: SortState = { column: "recv", desc: true };
  it.each<[SortState, SortState, SortState]>([
    [recvDesc, { column: "user", desc: false }, { column: "user", desc: false }],
    [recvDesc, { column: "recv", desc: false }, { column: "recv", desc: false }],
    [recvDesc, null, null],
    [recvDesc, { column: "tls", desc: false }, recvDesc],
    [recvDesc, { column: "product", desc: true }, recvDesc],
    [null, { column: "tls", desc: false }, null],
  ])("from %j asked %j gives %j", (current, requested, expected) => {
    expect(nextListSort(current, requested, connectionSortFields)).toEqual(expected);
  });
});

describe("list queries", () => {
  it.each<[SortState, object]>([
    [null, {}],
    [{ column: "recv", desc: true }, { sort: "recv_oct_details.rate", sort_reverse: true }],
    [{ column: "recv", desc: false }, { sort: "recv_oct_details.rate" }],
    [{ column: "tls", desc: true }, {}],
  ])("sort %j sends %j", (sort, expected) => {
    expect(sortParams(sort, connectionSortFields)).toEqual(expected);
  });

  it.each([
    ["", null, "connections?page=1&page_size=500&columns=name"],
    ["  ", null, "connections?page=1&page_size=500&columns=name"],
    ["orders.v1", null, "connections?page=1&page_size=500&columns=name&name=orders.v1"],
    ["^app-", { column: "recv", desc: true }, "connections?page=1&page_size=500&columns=name&name=%5Eapp-&use_regex=true&sort=recv_oct_details.rate&sort_reverse=true"],
    ["(", { column: "user", desc: false }, "connections?page=1&page_size=500&columns=name&name=(&use_regex=true&sort=user"],
  ] as const)("filter %j with sort %j gives %s", (text, sort, path) => {
    const query = listQuery("name", nameFilter(text), sort, connectionSortFields);
    expect(withQuery("connections", { page: 1, page_size: 500, ...query })).toBe(path);
  });
});

describe("currentPage", () => {
  it.each([
    [{ key: "a", page: 3 }, "a", 3],
    [{ key: "a", page: 3 }, "b", 1],
    [{ key: "", page: 1 }, "a", 1],
  ])("paging %j under key %s shows page %i", (paging, key, page) => {
    expect(currentPage(paging, key)).toBe(page);
  });
});

describe("literalFilter", () => {
  it.each([
    ["127.0.0.1:5000 -> 127.0.0.1:5672", "127.0.0.1:5000 -> 127.0.0.1:5672"],
    ["[::1]:5000 -> [::1]:5672", "\\[::1\\]:5000 -> \\[::1\\]:5672"],
    ["app (eu).v2", "app \\(eu\\)\\.v2"],
    ["a+b^c$|d\\e{2}*?", "a\\+b\\^c\\$\\|d\\\\e\\{2\\}\\*\\?"],
    ["", ""],
  ])("%j filters as %j", (text, filter) => {
    expect(literalFilter(text)).toBe(filter);
  });

  it.each(["[::1]:5000 -> [::1]:5672", "a+b (1)", "x.y*z", "^$"])("matches %j itself as a pattern", (text) => {
    const query = nameFilter(literalFilter(text));
    const pattern = query.use_regex ? new RegExp(String(query.name)) : null;
    if (pattern) expect(pattern.test(text)).toBe(true);
    else expect(query.name).toBe(text);
  });

  it("no longer matches what the unescaped text would have matched", () => {
    const query = nameFilter(literalFilter("[::1]"));
    expect(new RegExp(String(query.name)).test("127.0.0.1:1")).toBe(false);
    expect(new RegExp("[::1]").test("127.0.0.1:1")).toBe(true);
  });
});
