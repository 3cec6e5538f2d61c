import { describe, expect, it } from "vitest";
import {
  exchangeCount,
  exchangeFeatureChips,
  exchangeFilter,
  exchangeListName,
  isSystemExchange,
  shownExchanges,
} from "./exchangeRows";

describe("system exchanges", () => {
  it.each([
    ["", true],
    ["amq.topic", true],
    ["amq.", true],
    ["amqp.orders", false],
    ["orders", false],
    ["my.amq.x", false],
  ])("%j is a system exchange: %s", (name, system) => {
    expect(isSystemExchange(name)).toBe(system);
  });

  it.each([
    ["", "(AMQP default)"],
    ["orders", "orders"],
  ])("%j shows as %j", (name, shown) => {
    expect(exchangeListName(name)).toBe(shown);
  });
});

describe("exchangeFilter", () => {
  it.each([
    ["", false, { name: "^(?!amq\\.).+", use_regex: true }],
    ["  ", false, { name: "^(?!amq\\.).+", use_regex: true }],
    ["", true, {}],
    ["amq", false, { name: "amq" }],
    ["^ord", true, { name: "^ord", use_regex: true }],
  ])("%j with system %s asks %j", (text, showSystem, query) => {
    expect(exchangeFilter(text, showSystem)).toEqual(query);
  });

  it("leaves out the default and amq. exchanges by its pattern", () => {
    const pattern = new RegExp(String(exchangeFilter("", false).name));
    expect(["", "amq.direct", "amq.topic", "orders", "amqx"].filter((name) => pattern.test(name))).toEqual(["orders", "amqx"]);
  });
});

describe("shown exchanges and their count", () => {
  const page = [{ name: "amq.direct" }, { name: "amq.topic" }];
  it("removes what the server found when only system exchanges match", () => {
    expect(shownExchanges(page, false)).toEqual([]);
    expect(exchangeCount({ showSystem: false, pageRows: 2, shown: 0, filtered: 2 })).toBe(0);
  });

  it.each([
    [{ showSystem: true, pageRows: 7, shown: 7, filtered: 7 }, 7],
    [{ showSystem: false, pageRows: 500, shown: 500, filtered: 1200 }, 1200],
    [{ showSystem: false, pageRows: 9, shown: 7, filtered: 9 }, 7],
  ])("%j counts %i", (options, count) => {
    expect(exchangeCount(options)).toBe(count);
  });

  it("keeps the page itself when nothing is removed", () => {
    const rows = [{ name: "orders" }];
    expect(shownExchanges(rows, false)).toBe(rows);
    expect(shownExchanges(page, true)).toBe(page);
  });
});

it.each([
  [{}, []],
  [{ durable: true, auto_delete: true, internal: true }, ["D", "AD", "Int"]],
])("exchange %j has chips %j", (exchange, chips) => {
  expect(exchangeFeatureChips(exchange).map((chip) => chip.text)).toEqual(chips);
});
