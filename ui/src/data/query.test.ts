import { describe, expect, it } from "vitest";
import { filterQuery, historyParams, withQuery, type QueryParams } from "./query";

describe("withQuery", () => {
  it.each<[string, QueryParams | null | undefined, string]>([
    ["queues", { page: 1, name: "", use_regex: null }, "queues?page=1"],
    ["queues", undefined, "queues"],
    ["queues", null, "queues"],
    ["queues", { name: "", sort: undefined }, "queues"],
    ["queues?columns=name", { page: 2 }, "queues?columns=name&page=2"],
    ["queues", { name: "a b&c=d/é", use_regex: true, page_size: 0 }, "queues?name=a%20b%26c%3Dd%2F%C3%A9&use_regex=true&page_size=0"],
    ["queues", { sort_reverse: false }, "queues?sort_reverse=false"],
    ["queues", { "columns": "name,messages" }, "queues?columns=name%2Cmessages"],
  ])("%s with %j gives %s", (path, params, expected) => {
    expect(withQuery(path, params)).toBe(expected);
  });

  it("keeps the parameters' order", () => {
    expect(withQuery("x", { z: 1, a: 2, m: 3 })).toBe("x?z=1&a=2&m=3");
  });
});

describe("historyParams", () => {
  it.each([
    [[], 600, 10],
    [[60, 5], 60, 5],
    [[3600], 3600, 10],
  ])("with %j asks for %i s of samples every %i s", (args, age, increment) => {
    expect(historyParams(...(args as [number?, number?]))).toEqual({
      lengths_age: age,
      lengths_incr: increment,
      msg_rates_age: age,
      msg_rates_incr: increment,
      data_rates_age: age,
      data_rates_incr: increment,
    });
  });

  it("adds to a path in its order", () => {
    expect(withQuery("queues/%2F/q", historyParams())).toBe(
      "queues/%2F/q?lengths_age=600&lengths_incr=10&msg_rates_age=600&msg_rates_incr=10&data_rates_age=600&data_rates_incr=10",
    );
  });
});

describe("filterQuery", () => {
  it.each<[string, QueryParams]>([
    ["", {}],
    ["   ", {}],
    [" orders ", { name: "orders" }],
    ["orders.v1", { name: "orders.v1" }],
    [".", { name: "." }],
    ["orders.*", { name: "orders.*", use_regex: true }],
    ...["^a", "a$", "a+", "a?", "(a)", "[a]", "{1}", "a|b", "a\\d"].map((text): [string, QueryParams] => [text, { name: text, use_regex: true }]),
  ])("%j asks for %j", (text, params) => {
    expect(filterQuery(text)).toEqual(params);
  });
});
