import { describe, expect, it } from "vitest";
import {
  bindingArguments,
  bindingBlockingReason,
  bindingBody,
  createExchangeBody,
  effectiveVhost,
  existsText,
  isBuiltInExchange,
  newNameError,
  offeredExchangeTypes,
  withBindingType,
  type BindingArgumentRow,
  type BindingArgumentType,
} from "./objectForms";

describe("effectiveVhost", () => {
  it.each<[string | null, string[], string]>([
    ["staging", ["/"], "staging"],
    [null, ["b", "/", "a"], "/"],
    [null, ["b", "a"], "a"],
    [null, [], ""],
  ])("chosen %j among %j", (chosen, names, expected) => {
    expect(effectiveVhost(chosen, names)).toBe(expected);
  });
});

describe("newNameError", () => {
  it.each<[string, string, "queue" | "exchange", string | null]>([
    ["", "/", "queue", "Give the queue a name."],
    ["", "/", "exchange", "Give the exchange a name."],
    ["orders", "", "queue", "Pick a virtual host."],
    ["amq.orders", "/", "exchange", "Names starting with amq. are reserved by the broker."],
    ["orders", "/", "queue", null],
  ])("%j in %j", (name, vhost, what, error) => {
    expect(newNameError(name, vhost, what)).toBe(error);
  });

  it("says what exists", () => {
    expect(existsText("exchange", "x", "/")).toBe("An exchange named x already exists in /.");
    expect(existsText("queue", "q", "v")).toBe("A queue named q already exists in v.");
  });
});

describe("exchanges", () => {
  it.each([
    [undefined, ["direct", "fanout", "topic", "headers"]],
    [{ exchange_types: [] }, ["direct", "fanout", "topic", "headers"]],
    [
      { exchange_types: [{ name: "topic", enabled: true }, { name: "x-off", enabled: false }, { name: "x-delayed-message", enabled: true }] },
      ["topic", "x-delayed-message"],
    ],
  ])("types offered for %j", (overview, types) => {
    expect(offeredExchangeTypes(overview)).toEqual(types);
  });

  it("builds the declaration with its alternate exchange", () => {
    expect(createExchangeBody("topic", { durable: true, autoDelete: false, internal: false }, " unrouted ")).toEqual({
      type: "topic",
      durable: true,
      auto_delete: false,
      internal: false,
      arguments: { "alternate-exchange": "unrouted" },
    });
    expect(createExchangeBody("direct", { durable: false, autoDelete: true, internal: true }, "  ").arguments).toEqual({});
  });

  it.each([
    ["", true],
    ["amq.topic", true],
    ["amq.", true],
    ["orders", false],
    ["xamq.orders", false],
  ])("%j is built in: %s", (name, builtIn) => {
    expect(isBuiltInExchange(name)).toBe(builtIn);
  });
});

describe("binding", () => {
  const row = (key: string, value: string, type: BindingArgumentType): BindingArgumentRow => ({ id: 1, key, value, type });

  it.each<[string, BindingArgumentRow[], boolean, string, unknown]>([
    ["headers: x-match first", [row("region", "eu", "string")], true, "any", { ok: true, arguments: { "x-match": "any", region: "eu" } }],
    ["no x-match for other sources", [row("region", "eu", "string")], false, "any", { ok: true, arguments: { region: "eu" } }],
    ["numbers, 1e3 as 1000", [row("n", "1e3", "number")], false, "all", { ok: true, arguments: { n: 1000 } }],
    ["booleans", [row("a", "true", "boolean"), row("b", "false", "boolean")], false, "all", { ok: true, arguments: { a: true, b: false } }],
    ["blank keys skipped, keys as typed", [row(" ", "1", "number"), row(" k", "v", "string")], false, "all", { ok: true, arguments: { " k": "v" } }],
    ["a blank number", [row("n", " ", "number")], true, "all", { ok: false, error: 'Argument "n" is not a number' }],
    ["a bad number", [row("n", "1x", "number")], true, "all", { ok: false, error: 'Argument "n" is not a number' }],
  ])("%s", (_title, rows, headers, xMatch, expected) => {
    expect(bindingArguments(rows, headers, xMatch)).toEqual(expected);
  });

  it.each<[BindingArgumentType, string, BindingArgumentType, string]>([
    ["string", "x", "boolean", "true"],
    ["boolean", "true", "number", ""],
    ["string", "12", "number", "12"],
  ])("%s %j to %s holds %j", (from, value, to, expected) => {
    expect(withBindingType(row("k", value, from), to).value).toBe(expected);
  });

  it.each([
    [{ readOnly: true, vhost: "", source: "", destination: "" }, "This connection is read-only."],
    [{ readOnly: false, vhost: "", source: "x", destination: "q" }, "Choose a virtual host."],
    [{ readOnly: false, vhost: "/", source: "", destination: "q" }, "Choose a source exchange."],
    [{ readOnly: false, vhost: "/", source: "x", destination: "  " }, "Choose a destination."],
    [{ readOnly: false, vhost: "/", source: "x", destination: "q" }, null],
  ])("blocking reason of %j", (form, reason) => {
    expect(bindingBlockingReason(form)).toBe(reason);
  });

  it.each([
    ["fanout", ""],
    ["headers", ""],
    ["topic", "order.*"],
    ["direct", "order.*"],
    [undefined, "order.*"],
  ])("a %s source posts the key %j", (type, key) => {
    expect(bindingBody(type, "order.*", {})).toEqual({ routing_key: key, arguments: {} });
  });
});
