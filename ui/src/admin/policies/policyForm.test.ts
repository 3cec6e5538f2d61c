import { describe, expect, it } from "vitest";
import {
  addableKeys,
  collectRows,
  customRow,
  jsonOfRows,
  knownRow,
  parseDefinitionJson,
  policyRequest,
  readPriority,
  rowsOf,
  rowsOfJson,
  type PolicyFormValues,
  type SettingRow,
} from "./policyForm";

const rows = (...pairs: [string, string][]): SettingRow[] => pairs.map(([key, value], id) => ({ id, key, value, known: false }));

describe("collectRows", () => {
  it.each<[string, SettingRow[], unknown]>([
    ["a number key", rows(["max-length", "100"]), { ok: true, definition: { "max-length": 100 } }],
    ["a number key holding text", rows(["max-length", "abc"]), { ok: true, definition: { "max-length": "abc" } }],
    ["a custom JSON list", rows(["x-list", "[1,2]"]), { ok: true, definition: { "x-list": [1, 2] } }],
    ["a custom text that is not JSON", rows(["x-list", "[1,2"]), { ok: true, definition: { "x-list": "[1,2" } }],
    ["keys trimmed, empty ones skipped", rows([" overflow ", "drop-head"], ["  ", "ignored"]), { ok: true, definition: { overflow: "drop-head" } }],
    ["a key set twice", rows(["max-length", "1"], [" max-length", "2"]), { ok: false, message: "max-length is set twice." }],
    ["an empty value", rows(["message-ttl", "  "]), { ok: false, message: "Give message-ttl a value." }],
    ["nothing", [], { ok: true, definition: {} }],
  ])("%s", (_case, list, collected) => {
    expect(collectRows(list)).toEqual(collected);
  });
});

describe("switching the editor", () => {
  it("writes the guided list as indented JSON, and an empty object when it stops", () => {
    expect(jsonOfRows(rows(["max-length", "100"], ["overflow", "drop-head"]))).toBe('{\n  "max-length": 100,\n  "overflow": "drop-head"\n}');
    expect(jsonOfRows(rows(["max-length", "1"], ["max-length", "2"]))).toBe("{}");
  });

  it.each<[string, unknown]>([
    ["[1,2]", { ok: false, message: "The definition must be a JSON object." }],
    ["null", { ok: false, message: "The definition must be a JSON object." }],
    ["42", { ok: false, message: "The definition must be a JSON object." }],
  ])("refuses %j for the guided list", (text, outcome) => {
    expect(rowsOfJson(text)).toEqual(outcome);
  });

  it("gives the parser's own message for text that is not JSON", () => {
    const outcome = parseDefinitionJson("{ nope");
    expect(outcome.ok).toBe(false);
    expect(!outcome.ok && outcome.message).toMatch(/JSON|token|Expected/i);
  });

  it("rebuilds the rows from an object, known keys fixed, values as text; an empty text is no rows", () => {
    const outcome = rowsOfJson('{"max-length": 5, "x-custom": {"a": 1}, "queue-mode": "lazy"}');
    expect(outcome.ok && outcome.rows.map(({ key, value, known }) => [key, value, known])).toEqual([
      ["max-length", "5", true],
      ["x-custom", '{"a":1}', false],
      ["queue-mode", "lazy", true],
    ]);
    expect(rowsOfJson("  ")).toEqual({ ok: true, rows: [] });
  });
});

describe("rows", () => {
  it("starts an enum row on its first option and others empty", () => {
    expect([knownRow("overflow").value, knownRow("max-length").value, customRow().known]).toEqual(["drop-head", "", false]);
  });

  it("offers the keys no row uses, only the operator ones for an operator policy", () => {
    const used = rowsOf({ "max-length": 1 });
    expect(addableKeys(used, true)).toEqual([
      "message-ttl",
      "expires",
      "max-length-bytes",
      "max-in-memory-length",
      "max-in-memory-bytes",
      "overflow",
      "delivery-limit",
      "target-group-size",
    ]);
    expect(addableKeys(used, false)).toHaveLength(26);
  });
});

describe("readPriority", () => {
  it.each<[string, number | null]>([
    ["", 0],
    [" 7 ", 7],
    ["-3", -3],
    ["1.5", null],
    ["abc", null],
    ["1e2", null],
  ])("%j reads as %s", (text, value) => {
    expect(readPriority(text)).toBe(value);
  });
});

describe("policyRequest", () => {
  const values: PolicyFormValues = {
    name: " pol-limit ",
    vhost: "/",
    pattern: "^pol-",
    applyTo: "queues",
    priority: "0",
    editor: "settings",
    rows: rows(["max-length", "100"]),
    json: "",
  };

  it("sends the pattern, the definition with numbers, the priority and apply-to to the kind's path", () => {
    expect(policyRequest(values, false)).toEqual({
      ok: true,
      name: "pol-limit",
      vhost: "/",
      path: "policies/%2F/pol-limit",
      body: { pattern: "^pol-", definition: { "max-length": 100 }, priority: 0, "apply-to": "queues" },
    });
    expect(policyRequest(values, true)).toMatchObject({ ok: true, path: "operator-policies/%2F/pol-limit" });
  });

  it("reads the definition from the JSON editor when it is shown", () => {
    expect(policyRequest({ ...values, editor: "json", json: '{"expires": 1000}' }, false)).toMatchObject({ body: { definition: { expires: 1000 } } });
  });

  it.each<[string, Partial<PolicyFormValues>, string]>([
    ["no name", { name: "  " }, "Give the policy a name."],
    ["no vhost", { vhost: "" }, "Choose a virtual host."],
    ["no pattern", { pattern: "" }, "Give a pattern; .* matches everything."],
    ["a priority that is not whole", { priority: "1.5" }, "Priority is a whole number."],
    ["a key twice", { rows: rows(["max-length", "1"], ["max-length", "2"]) }, "max-length is set twice."],
    ["an empty value", { rows: rows(["max-length", ""]) }, "Give max-length a value."],
    ["JSON that is a list", { editor: "json", json: "[]" }, "The definition must be a JSON object."],
    ["an empty definition", { rows: [] }, "Add at least one setting to the definition."],
    ["an empty JSON object", { editor: "json", json: " " }, "Add at least one setting to the definition."],
  ])("stops on %s", (_case, change, message) => {
    expect(policyRequest({ ...values, ...change }, false)).toEqual({ ok: false, message });
  });

  it("keeps a pattern the interface can't compile sendable", () => {
    expect(policyRequest({ ...values, pattern: "(?i)^pol-" }, false)).toMatchObject({ ok: true, body: { pattern: "(?i)^pol-" } });
  });
});
