import { describe, expect, it } from "vitest";
import {
  alternateMayRoute,
  bindingKeyLabel,
  bindingMatches,
  headersMatch,
  routeMessage,
  topicMatches,
  type RoutingBinding,
  type RoutingExchange,
} from "./routing";

describe("topicMatches", () => {
  it.each([
    // pattern, key, match
    ["#", "", true],
    ["#", "a", true],
    ["#", "a.b.c", true],
    ["", "", true],
    ["", "a", false],
    ["*", "", false],
    ["#.*", "", false],
    ["#.*", "a", true],
    ["*", "a", true],
    ["a.*", "a.b", true],
    ["a.*", "a", false],
    ["a.*", "a.b.c", false],
    ["a.#", "a", true],
    ["a.#", "a.b", true],
    ["a.#", "a.b.c", true],
    ["*.b", "b", false],
    ["*.b", "a.b", true],
    ["a.*.c", "a.x.c", true],
    ["a.*.c", "a.c", false],
    ["#.c", "c", true],
    ["#.c", "a.b.c", true],
    ["a.#.c", "a.c", true],
    ["a.#.c", "a.x.y.c", true],
    ["a.#.#.c", "a.c", true],
    ["A.b", "a.b", false],
    // Empty words between dots are words of their own.
    ["a..b", "a..b", true],
    ["a.*.b", "a..b", true],
    ["*", ".", false],
    ["*.*", ".", true],
    ["#", ".", true],
    ["a.", "a.", true],
    ["a.", "a", false],
    ["order.*.created", "order.eu.created", true],
    ["order.*.created", "order.eu.updated", false],
  ])("pattern %j and key %j: %s", (pattern, key, expected) => {
    expect(topicMatches(pattern, key)).toBe(expected);
  });

  it("ends quickly on many # against a long key", () => {
    const pattern = Array.from({ length: 30 }, () => "#").join(".") + ".z";
    const key = Array.from({ length: 60 }, () => "a").join(".");
    expect(topicMatches(pattern, key)).toBe(false);
  });
});

describe("headersMatch", () => {
  it.each([
    // arguments, headers, match
    [{ "x-match": "any", k1: 1, k2: 2 }, { k1: 1 }, true],
    [{ "x-match": "any", k1: 1, k2: 2 }, { k1: "1" }, false],
    [{ "x-match": "all", k1: 1, k2: 2 }, { k1: 1 }, false],
    [{ "x-match": "all", k1: 1, k2: 2 }, { k1: 1, k2: 2 }, true],
    [{ k1: 1, k2: 2 }, { k1: 1, k2: 2, k3: 3 }, true],
    [{ k1: 1 }, { k1: 1.0 }, true],
    [{ k1: 1 }, { k1: 1.5 }, false],
    [{ flag: true }, { flag: true }, true],
    [{ flag: true }, { flag: "true" }, false],
    [{ flag: "true" }, { flag: true }, false],
    [{ name: "eu" }, { name: "eu" }, true],
    [{ name: "eu" }, { name: "EU" }, false],
    [{ name: "eu" }, {}, false],
    // No considered arguments: all matches everything, any nothing.
    [{}, {}, true],
    [{ "x-match": "all" }, { a: 1 }, true],
    [{ "x-match": "any" }, { a: 1 }, false],
    // "x-" arguments count only in the -with-x modes.
    [{ "x-match": "all", "x-tenant": "a", k: 1 }, { k: 1 }, true],
    [{ "x-match": "all-with-x", "x-tenant": "a", k: 1 }, { k: 1 }, false],
    [{ "x-match": "all-with-x", "x-tenant": "a", k: 1 }, { k: 1, "x-tenant": "a" }, true],
    [{ "x-match": "any", "x-tenant": "a" }, { "x-tenant": "a" }, false],
    [{ "x-match": "any-with-x", "x-tenant": "a" }, { "x-tenant": "a" }, true],
    // An object argument equals no header.
    [{ nested: { a: 1 } }, { nested: "[object Object]" }, false],
  ])("%j against %j: %s", (args, headers, expected) => {
    expect(headersMatch(args, headers)).toBe(expected);
  });
});

describe("bindingMatches", () => {
  const binding = (routing_key: string, args?: Record<string, unknown>): RoutingBinding => ({
    source: "x",
    destination: "q",
    destination_type: "queue",
    routing_key,
    arguments: args,
  });
  it.each([
    ["fanout", binding("anything"), "other", {}, true],
    ["direct", binding("a"), "a", {}, true],
    ["direct", binding("a"), "A", {}, false],
    ["direct", binding(""), "", {}, true],
    ["topic", binding("a.*"), "a.b", {}, true],
    ["headers", binding("", { k: "v" }), "ignored", { k: "v" }, true],
    ["headers", binding("k", undefined), "k", {}, true],
    // A plug-in type routes like direct.
    ["x-consistent-hash", binding("a"), "a", {}, true],
    ["x-consistent-hash", binding("a"), "b", {}, false],
  ])("%s exchange, binding %j, key %j", (type, b, key, headers, expected) => {
    expect(bindingMatches(type, b, key, headers)).toBe(expected);
  });
});

const bind = (source: string, destination: string, routing_key = "", destination_type = "queue", args?: Record<string, unknown>): RoutingBinding => ({
  source,
  destination,
  destination_type,
  routing_key,
  ...(args ? { arguments: args } : {}),
});

const routesOf = (exchange: string, key: string, bindings: RoutingBinding[], exchanges: RoutingExchange[], headers = {}) =>
  routeMessage(exchange, key, headers, bindings, exchanges).map((route) => [
    route.queue,
    route.via.map((b) => `${b.source}>${b.destination}`).join(" "),
  ]);

describe("routeMessage", () => {
  const x = (name: string, type: string): RoutingExchange => ({ name, type });

  it.each<[string, string, string, RoutingBinding[], RoutingExchange[], string[][]]>([
    [
      "a cycle between two exchanges ends",
      "A",
      "k",
      [bind("A", "B", "k", "exchange"), bind("B", "A", "k", "exchange"), bind("B", "q1", "k")],
      [x("A", "direct"), x("B", "direct")],
      [["q1", "A>B B>q1"]],
    ],
    [
      "a diamond enters the shared exchange on each path, and its queue keeps the first route",
      "top",
      "",
      [
        bind("top", "left", "", "exchange"),
        bind("top", "right", "", "exchange"),
        bind("left", "bottom", "", "exchange"),
        bind("right", "bottom", "", "exchange"),
        bind("right", "q-right"),
        bind("bottom", "q"),
      ],
      [x("top", "fanout"), x("left", "fanout"), x("right", "fanout"), x("bottom", "fanout")],
      [
        ["q", "top>left left>bottom bottom>q"],
        ["q-right", "top>right right>q-right"],
      ],
    ],
    [
      "a queue bound directly and through another exchange is listed once, by the first route",
      "orders",
      "eu",
      [bind("orders", "mirror", "eu", "exchange"), bind("orders", "q", "eu"), bind("mirror", "q", "eu")],
      [x("orders", "direct"), x("mirror", "direct")],
      [["q", "orders>mirror mirror>q"]],
    ],
    [
      "an exchange missing from the list routes nowhere",
      "A",
      "k",
      [bind("A", "missing", "k", "exchange"), bind("missing", "q", "k"), bind("A", "q2", "k")],
      [x("A", "direct")],
      [["q2", "A>q2"]],
    ],
    ["the start exchange missing routes nowhere", "nope", "k", [bind("nope", "q", "k")], [], []],
    [
      "an unknown type routes like direct",
      "hash",
      "k",
      [bind("hash", "q1", "k"), bind("hash", "q2", "other")],
      [x("hash", "x-plugin-type")],
      [["q1", "hash>q1"]],
    ],
    [
      "the default exchange routes by its listed bindings without an entry",
      "",
      "orders",
      [bind("", "orders", "orders"), bind("", "audit", "audit")],
      [],
      [["orders", ">orders"]],
    ],
    [
      "the default exchange routes nowhere without its listed bindings",
      "",
      "orders",
      [],
      [],
      [],
    ],
    [
      "topic and fanout in a chain, in binding order",
      "events",
      "order.eu.created",
      [
        bind("events", "all", "#", "exchange"),
        bind("events", "eu", "order.eu.*"),
        bind("events", "us", "order.us.*"),
        bind("all", "audit"),
        bind("all", "archive"),
      ],
      [x("events", "topic"), x("all", "fanout")],
      [
        ["audit", "events>all all>audit"],
        ["archive", "events>all all>archive"],
        ["eu", "events>eu"],
      ],
    ],
  ])("%s", (_title, exchange, key, bindings, exchanges, expected) => {
    expect(routesOf(exchange, key, bindings, exchanges)).toEqual(expected);
  });

  it("routes a headers exchange by the message headers", () => {
    const bindings = [bind("h", "any", "", "queue", { "x-match": "any", a: 1, b: 2 }), bind("h", "all", "", "queue", { a: 1, b: 2 })];
    expect(routesOf("h", "", bindings, [x("h", "headers")], { a: 1 })).toEqual([["any", "h>any"]]);
    expect(routesOf("h", "", bindings, [x("h", "headers")], { a: 1, b: 2 })).toEqual([
      ["any", "h>any"],
      ["all", "h>all"],
    ]);
  });

  it("hands back the caller's own binding objects", () => {
    const binding = { ...bind("A", "q", "k"), properties_key: "k" };
    expect(routeMessage("A", "k", {}, [binding], [x("A", "direct")])[0].via[0]).toBe(binding);
  });
});

describe("alternateMayRoute", () => {
  const bindings = [bind("front", "back", "k", "exchange"), bind("back", "q", "other")];
  it.each([
    ["no alternate anywhere", [{ name: "front", type: "direct" }, { name: "back", type: "direct" }], false],
    ["the start exchange names one", [{ name: "front", type: "direct", arguments: { "alternate-exchange": "ae" } }, { name: "back", type: "direct" }], true],
    ["an exchange on the way names one", [{ name: "front", type: "direct" }, { name: "back", type: "direct", arguments: { "alternate-exchange": "ae" } }], true],
    ["an exchange on the way has a policy", [{ name: "front", type: "direct" }, { name: "back", type: "direct", policy: "ae-policy" }], true],
    ["an empty argument and policy name none", [{ name: "front", type: "direct", arguments: { "alternate-exchange": "" }, policy: "" }, { name: "back", type: "direct" }], false],
  ])("%s", (_title, exchanges, expected) => {
    expect(alternateMayRoute("front", "k", {}, bindings, exchanges)).toBe(expected);
  });

  it("does not count an exchange the message does not pass through", () => {
    const exchanges = [
      { name: "front", type: "direct" },
      { name: "back", type: "direct", arguments: { "alternate-exchange": "ae" } },
    ];
    expect(alternateMayRoute("front", "nope", {}, bindings, exchanges)).toBe(false);
  });
});

describe("bindingKeyLabel", () => {
  it.each([
    ["", "direct", '""'],
    ["", "fanout", "(fanout)"],
    ["k", "fanout", "(fanout)"],
    ["k", "headers", "(headers)"],
    ["order.*", "topic", "order.*"],
    ["k", undefined, "k"],
  ])("key %j on %s: %s", (key, type, expected) => {
    expect(bindingKeyLabel({ routing_key: key }, type)).toBe(expected);
  });
});
