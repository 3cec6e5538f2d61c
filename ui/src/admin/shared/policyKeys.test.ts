import { describe, expect, it } from "vitest";
import { compiles, definitionText, findPolicyKey, parsePolicyValue, policyKeys, policyMatches, policyValueText } from "./policyKeys";

describe("policyKeys", () => {
  it("offers the nine operator keys first, and only those to operator policies", () => {
    expect(policyKeys.filter((entry) => entry.operator).map((entry) => entry.key)).toEqual([
      "message-ttl",
      "expires",
      "max-length",
      "max-length-bytes",
      "max-in-memory-length",
      "max-in-memory-bytes",
      "overflow",
      "delivery-limit",
      "target-group-size",
    ]);
    expect(policyKeys.slice(0, 9).every((entry) => entry.operator)).toBe(true);
    expect(policyKeys).toHaveLength(27);
  });

  it.each<[string, string | undefined]>([
    ["max-length", "number"],
    ["overflow", "enum"],
    ["ha-params", "json"],
    ["Max-Length", undefined],
    ["x-custom", undefined],
  ])("finds %j as %s", (name, type) => {
    expect(findPolicyKey(name)?.type).toBe(type);
  });
});

describe("parsePolicyValue", () => {
  it.each<[string, string, unknown]>([
    ["max-length", "100", 100],
    ["max-length", " 100 ", 100],
    ["max-length", "abc", "abc"],
    ["max-length", "", ""],
    ["max-length", "1e3", 1000],
    ["overflow", "reject-publish", "reject-publish"],
    ["dead-letter-exchange", " dlx ", " dlx "],
    ["max-age", "7D", "7D"],
    ["ha-params", "2", 2],
    ["ha-params", '["rabbit@a"]', ["rabbit@a"]],
    ["x-custom", "[1,2]", [1, 2]],
    ["x-custom", "[1,2", "[1,2"],
    ["x-custom", "true", true],
    ["x-custom", "plain words", "plain words"],
  ])("%s holding %j saves %j", (name, text, value) => {
    expect(parsePolicyValue(name, text)).toEqual(value);
  });
});

describe("definition texts", () => {
  it.each<[unknown, string]>([
    ["lazy", "lazy"],
    [100, "100"],
    [["a", "b"], '["a","b"]'],
    [{ a: 1 }, '{"a":1}'],
    [true, "true"],
  ])("%j reads %j", (value, text) => {
    expect(policyValueText(value)).toBe(text);
  });

  it.each<[Record<string, unknown> | undefined, string]>([
    [{ "max-length": 100, overflow: "drop-head" }, "max-length=100, overflow=drop-head"],
    [{ "ha-params": ["a"] }, 'ha-params=["a"]'],
    [{}, ""],
    [undefined, ""],
  ])("%j as one line is %j", (definition, text) => {
    expect(definitionText(definition)).toBe(text);
  });
});

describe("policyMatches", () => {
  const queues = [
    { name: "pol-a", type: "classic" },
    { name: "pol-q", type: "quorum" },
    { name: "pol-s", type: "stream" },
    { name: "other", type: "classic" },
  ];
  const exchanges = [{ name: "" }, { name: "amq.direct" }, { name: "pol-x" }];

  it.each<[string, string, string[], string[]]>([
    ["^pol-", "all", ["pol-a", "pol-q", "pol-s"], ["pol-x"]],
    ["^pol-", "queues", ["pol-a", "pol-q", "pol-s"], []],
    ["^pol-", "classic_queues", ["pol-a"], []],
    ["^pol-", "quorum_queues", ["pol-q"], []],
    ["^pol-", "streams", ["pol-s"], []],
    ["^pol-", "exchanges", [], ["pol-x"]],
    ["^pol-", "something-else", [], []],
    ["q", "queues", ["pol-q"], []],
    [".*", "all", ["pol-a", "pol-q", "pol-s", "other"], ["amq.direct", "pol-x"]],
    ["", "exchanges", [], ["amq.direct", "pol-x"]],
  ])("%j applied to %s finds queues %j and exchanges %j", (pattern, applyTo, queueNames, exchangeNames) => {
    expect(policyMatches(pattern, applyTo, queues, exchanges)).toEqual({ queues: queueNames, exchanges: exchangeNames, invalid: false });
  });

  it.each(["(?i)^pol-", "^pol-[", "a(b"])("%j does not compile here: nothing found, invalid", (pattern) => {
    expect(compiles(pattern)).toBe(false);
    expect(policyMatches(pattern, "all", queues, exchanges)).toEqual({ queues: [], exchanges: [], invalid: true });
  });
});
