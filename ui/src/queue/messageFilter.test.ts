import { describe, expect, it } from "vitest";
import { parseMessageFilter, type FilterClause, type FilterResult } from "./messageFilter";
import { decodeMessage, type FilterRecord } from "./messageRow";
import { record } from "./test/records";

const example = "e.g. payload.amount.value > 100";

function clausesOf(result: FilterResult): FilterClause[] {
  if (!result.ok) throw new Error(result.error);
  return result.clauses;
}

describe("parseMessageFilter: clauses", () => {
  it.each<[string | null | undefined, FilterClause[]]>([
    [undefined, []],
    [null, []],
    ["   ", []],
    ["routing_key = orders.eu and redelivered = true", [
      { path: ["routing_key"], op: "=", value: "orders.eu" },
      { path: ["redelivered"], op: "=", value: true },
    ]],
    ["routing_key = 'sand and stone'", [{ path: ["routing_key"], op: "=", value: "sand and stone" }]],
    ['exchange="a \\"b\\" \\\\c"', [{ path: ["exchange"], op: "=", value: 'a "b" \\c' }]],
    ["payload.amount.value>100", [{ path: ["payload", "amount", "value"], op: ">", value: 100 }]],
    ["offset >= -1.5e2", [{ path: ["offset"], op: ">=", value: -150 }]],
    ["offset <= ' 7'", [{ path: ["offset"], op: "<=", value: " 7" }]],
    ["offset != Infinity", [{ path: ["offset"], op: "!=", value: "Infinity" }]],
    ["headers.x-death.0.count < 2", [{ path: ["headers", "x-death", "0", "count"], op: "<", value: 2 }]],
    ["properties.app_id = billing", [{ path: ["properties", "app_id"], op: "=", value: "billing" }]],
    ["payload = null", [{ path: ["payload"], op: "=", value: null }]],
    ["payload = 'null'", [{ path: ["payload"], op: "=", value: "null" }]],
    ["payload = false", [{ path: ["payload"], op: "=", value: false }]],
    ["payload = True", [{ path: ["payload"], op: "=", value: "True" }]],
    ["payload ~ abc", [{ path: ["payload"], op: "~", value: "abc" }]],
    ["payload = /abc/", [{ path: ["payload"], op: "=", value: "/abc/" }]],
    ["routing_key=a=b", [{ path: ["routing_key"], op: "=", value: "a=b" }]],
    ["routing_key =>b", [{ path: ["routing_key"], op: "=", value: ">b" }]],
    ["payload = line\nbreak", [{ path: ["payload"], op: "=", value: "line\nbreak" }]],
  ])("%j", (text, clauses) => {
    expect(clausesOf(parseMessageFilter(text))).toEqual(clauses);
  });

  it.each<[string, string, string]>([
    ["payload ~ /timeout/i", "timeout", "i"],
    ["payload ~ /a and b/", "a and b", ""],
    ["payload ~ /x\\/y/gy", "x\\/y", "gy"],
  ])("reads %s as a regular expression", (text, source, flags) => {
    const [clause] = clausesOf(parseMessageFilter(text));
    expect(clause.value).toBeInstanceOf(RegExp);
    expect([(clause.value as RegExp).source, (clause.value as RegExp).flags]).toEqual([source, flags]);
  });
});

describe("parseMessageFilter: errors", () => {
  it.each<[string, string]>([
    ["routing_key", `Can't read "routing_key". Use path op value, ${example}`],
    ["routing_key =", `Can't read "routing_key =". Use path op value, ${example}`],
    ["routing_key = 1 and  and b", `Can't read "and b". Use path op value, ${example}`],
    ["payload$x = 1", `Can't read "payload$x = 1". Use path op value, ${example}`],
    ["payloadx = 1", `Unknown path "payloadx". Start with routing_key, exchange, redelivered, headers., properties. or payload., ${example}`],
    ["app_id = billing", `Unknown path "app_id". Start with routing_key, exchange, redelivered, headers., properties. or payload., ${example}`],
    ["headers..x = 1", `Unknown path "headers..x". Start with routing_key, exchange, redelivered, headers., properties. or payload., ${example}`],
    ["headers. = 1", `Unknown path "headers.". Start with routing_key, exchange, redelivered, headers., properties. or payload., ${example}`],
    ["constructor = 1", `Unknown path "constructor". Start with routing_key, exchange, redelivered, headers., properties. or payload., ${example}`],
    ["properties = x", '"properties" needs a name, e.g. properties.content_type'],
    ["headers ~ y", '"headers" needs a name, e.g. headers.x-first-death-reason'],
    ['routing_key = "abc', 'Unclosed quote in "routing_key = "abc".'],
    ["  a = 1 and b = 'x  ", "Unclosed quote in \"a = 1 and b = 'x\"."],
    ["payload ~ /(/", "Bad regular expression /(/: "],
    ["payload ~ /a/q", "Bad regular expression /a/q: "],
    ["payload ~ /a/gg", "Bad regular expression /a/gg: "],
    ["routing_key = x and payloadx = 1 and headers = 2", `Unknown path "payloadx". Start with routing_key, exchange, redelivered, headers., properties. or payload., ${example}`],
  ])("%s", (text, error) => {
    const result = parseMessageFilter(text);
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.error.startsWith(error)).toBe(true);
    if (!result.ok && !error.endsWith(": ")) expect(result.error).toBe(error);
  });
});

const filterRecord = (change: Record<string, unknown> = {}): FilterRecord => decodeMessage(record(change), 0).record;

describe("parseMessageFilter: test", () => {
  const amount = { payload: '{"amount":{"value":"250"},"items":[{"id":"a1"}],"n":3,"flag":true,"nothing":null,"name":"Ann"}' };
  const dead = {
    properties: {
      app_id: "billing",
      headers: { "x-death": [{ count: 2, queue: "q" }], "x.y": "dotted", x: { y: "nested" }, "x-first-death-reason": "rejected" },
    },
  };
  it.each<[string, Record<string, unknown>, boolean]>([
    ["", {}, true],
    ["payload.amount.value > 100", amount, true],
    ["payload.amount.value > 100", { payload: "not json" }, false],
    ["payload.amount.value = 250", amount, true],
    ["payload.amount.value = '250.0'", amount, true],
    ["payload.amount = '{\"value\":\"250\"}'", amount, true],
    ["payload.amount ~ value", amount, true],
    ["payload.items.0.id = a1", amount, true],
    ["payload.items.1.id != x", amount, true],
    ["payload.items.1.id != null", amount, false],
    ["payload.nothing = null", amount, true],
    ["payload.missing = null", amount, true],
    ["payload.nothing ~ x", amount, false],
    ["payload.nothing > a", amount, false],
    ["payload.flag = true", amount, true],
    ["payload.flag = 'true'", amount, true],
    ["payload.flag > 0", amount, false],
    ["payload.name > Am", amount, true],
    ["payload.name < an", amount, true],
    ["payload.n >= 3 and payload.n <= 3", amount, true],
    ["payload.n > '2'", amount, true],
    ["payload.constructor = x", amount, false],
    ["payload.constructor != null", amount, false],
    ["payload.name.length = 3", amount, false],
    ["payload ~ amount", amount, true],
    ["payload = 'hello'", {}, true],
    ["payload ~ ell", { payload: "AP8A", payload_encoding: "base64" }, false],
    ["payload = ''", { payload: "AP8A", payload_encoding: "base64" }, true],
    ["headers.x-death.0.count >= 2", dead, true],
    ["headers.x-death.0.count >= 3", dead, false],
    ["headers.x.y = dotted", dead, true],
    ["headers.x-first-death-reason = rejected", dead, true],
    ["headers.x-first-death-reason = Rejected", dead, false],
    ["headers.toString = x", dead, false],
    ["properties.app_id = billing", dead, true],
    ["properties.headers.x-death.0.queue = q", dead, true],
    ["routing_key = orders", {}, true],
    ["routing_key.x = orders", {}, false],
    ["routing_key != orders.eu", {}, true],
    ["redelivered = false", {}, true],
    ["redelivered = true", { redelivered: true }, true],
    ["exchange > m", { exchange: "nexus" }, true],
    ["exchange > m", { exchange: "amq" }, false],
    ["exchange < 5", { exchange: "amq" }, false],
    ["offset > 41", { offset: 42 }, true],
    ["offset > 41", { offset: 41 }, false],
    ["offset > 41", {}, false],
    ["offset = null", {}, true],
    ["offset != 3", {}, true],
    ["routing_key = orders and redelivered = true", {}, false],
  ])("%s", (text, change, expected) => {
    const result = parseMessageFilter(text);
    if (!result.ok) throw new Error(result.error);
    expect(result.test(filterRecord(change))).toBe(expected);
  });

  it("finds a header whose name holds a dot before one nested under its first part", () => {
    const result = parseMessageFilter("headers.a.b.c = 1");
    if (!result.ok) throw new Error(result.error);
    const withDot = filterRecord({ properties: { headers: { "a.b": { c: 1 }, a: { b: { c: 2 } } } } });
    expect(result.test(withDot)).toBe(true);
    // A longer key whose rest finds nothing gives way to a shorter one.
    const fallBack = filterRecord({ properties: { headers: { "a.b": { d: 1 }, a: { b: { c: 1 } } } } });
    expect(result.test(fallBack)).toBe(true);
  });

  it("fails a clause on a value too deep to write as text, and doesn't throw", () => {
    const deep = `{"d":${"[".repeat(100_000)}${"]".repeat(100_000)}}`;
    for (const text of ["payload.d = x", "payload.d != x", "payload.d ~ x", "payload.d > a"]) {
      const result = parseMessageFilter(text);
      if (!result.ok) throw new Error(result.error);
      expect(result.test(filterRecord({ payload: deep }))).toBe(false);
    }
  });

  it("takes a regular expression's verdict from the worker's answers, failing without them", () => {
    const result = parseMessageFilter("payload ~ /a/ and routing_key = orders and exchange ~ /b/");
    if (!result.ok) throw new Error(result.error);
    const subject = filterRecord({ payload: "a" });
    expect(result.test(subject)).toBe(false);
    expect(result.test(subject, [true, true])).toBe(true);
    expect(result.test(subject, [true, false])).toBe(false);
    expect(result.test(filterRecord({ routing_key: "x" }), [true, true])).toBe(false);
  });

  it("stays quick on long paths through keys with dots", () => {
    const headers: Record<string, unknown> = {};
    let level = headers;
    for (let i = 0; i < 30; i += 1) {
      const next: Record<string, unknown> = {};
      level.a = next;
      level["a.a"] = next;
      level = next;
    }
    const result = parseMessageFilter(`headers.${Array(40).fill("a").join(".")} = 1`);
    if (!result.ok) throw new Error(result.error);
    expect(result.test(filterRecord({ properties: { headers } }))).toBe(false);
  });
});
