import { describe, expect, it } from "vitest";
import { deathOrigin, decodeBase64, decodeMessage, secondsToMs, uniqueFingerprints } from "./messageRow";
import { messagePreview } from "./messagePreview";
import { deadLettered, record } from "./test/records";

describe("decodeMessage payloads", () => {
  it.each<[string, Record<string, unknown>, { text: string; binary: number[] | null; json?: unknown }]>([
    ["text", { payload: "plain" }, { text: "plain", binary: null }],
    ["base64 of text", { payload: "aGk=", payload_encoding: "base64" }, { text: "hi", binary: null }],
    ["base64 of a byte that isn't UTF-8", { payload: "/w==", payload_encoding: "base64" }, { text: "/w==", binary: [255] }],
    ["base64 that doesn't decode", { payload: "a*b=", payload_encoding: "base64" }, { text: "a*b=", binary: [] }],
    ["base64 without its padding", { payload: "aGk", payload_encoding: "base64" }, { text: "aGk", binary: [] }],
    ["a truncated UTF-8 sequence", { payload: "aMM=", payload_encoding: "base64" }, { text: "aMM=", binary: [0x68, 0xc3] }],
    ["an encoding other than base64 is text", { payload: "aGk=", payload_encoding: "Base64" }, { text: "aGk=", binary: null }],
    ["a missing payload", { payload: undefined }, { text: "", binary: null }],
    ["a payload that isn't text", { payload: 42 }, { text: "", binary: null }],
    ["JSON with white space before it", { payload: " [1,2]" }, { text: " [1,2]", binary: null, json: [1, 2] }],
    ["a JSON object", { payload: '{"a":{"b":1}}' }, { text: '{"a":{"b":1}}', binary: null, json: { a: { b: 1 } } }],
    ["JSON in base64", { payload: btoa('{"a":1}'), payload_encoding: "base64" }, { text: '{"a":1}', binary: null, json: { a: 1 } }],
    ["a bare number is not JSON", { payload: "42" }, { text: "42", binary: null }],
    ["a bare string is not JSON", { payload: '"x"' }, { text: '"x"', binary: null }],
    ["true is not JSON", { payload: "true" }, { text: "true", binary: null }],
    ["a brace that doesn't parse", { payload: "{nope" }, { text: "{nope", binary: null }],
  ])("%s", (_title, change, expected) => {
    const row = decodeMessage(record(change), 0);
    expect(row.text).toBe(expected.text);
    expect(row.binary === null ? null : [...row.binary]).toEqual(expected.binary);
    expect("json" in row).toBe("json" in expected);
    if ("json" in expected) expect(row.json).toEqual(expected.json);
    expect(row.record.payloadText).toBe(expected.binary === null ? expected.text : "");
  });

  it("shows a byte it can't decode as binary in the preview", () => {
    expect(messagePreview(decodeMessage(record({ payload: "/w==", payload_encoding: "base64" }), 0))).toBe("<1 bytes binary>");
  });
});

describe("decodeMessage parts", () => {
  it.each<[string, unknown, Record<string, unknown>, Record<string, unknown>, unknown[]]>([
    ["no properties", undefined, {}, {}, []],
    ["properties that are an array", [1], {}, {}, []],
    ["properties that are text", "x", {}, {}, []],
    ["headers that are null", { headers: null }, { headers: null }, {}, []],
    ["x-death that isn't a list", { headers: { "x-death": {} } }, { headers: { "x-death": {} } }, { "x-death": {} }, []],
    [
      "x-death entries",
      { headers: { "x-death": [{ queue: "q" }] } },
      { headers: { "x-death": [{ queue: "q" }] } },
      { "x-death": [{ queue: "q" }] },
      [{ queue: "q" }],
    ],
  ])("%s", (_title, properties, props, headers, deaths) => {
    const row = decodeMessage(record({ properties: properties as never }), 0);
    expect(row.props).toEqual(props);
    expect(row.headers).toEqual(headers);
    expect(row.deaths).toEqual(deaths);
    expect(row.record.properties).toBe(row.props);
    expect(row.record.headers).toBe(row.headers);
  });

  it("keys rows by fingerprint and index, so equal messages stay distinct", () => {
    const rows = [record(), record(), record({ fingerprint: "" }), record({ fingerprint: undefined })].map(decodeMessage);
    expect(rows.map((row) => row.key)).toEqual(["2068e7f2e4c0ab435a26#0", "2068e7f2e4c0ab435a26#1", "m#2", "m#3"]);
    expect(uniqueFingerprints(rows)).toEqual(["2068e7f2e4c0ab435a26"]);
  });

  it("gives the filter the record's fields, a missing offset as null", () => {
    const row = decodeMessage(record({ exchange: "amq.direct", routing_key: "rk", redelivered: true, payload: '{"n":1}' }), 4);
    expect(row.record).toEqual({
      routing_key: "rk",
      exchange: "amq.direct",
      redelivered: true,
      offset: null,
      headers: {},
      properties: {},
      payload: { n: 1 },
      payloadText: '{"n":1}',
    });
    expect(decodeMessage(record({ offset: 41 }), 0).record.offset).toBe(41);
  });

  it("never throws on a record of the wrong shape", () => {
    for (const bad of [null, 7, "x", [], { properties: { headers: "x" } }, { payload_encoding: "base64" }]) {
      expect(() => messagePreview(decodeMessage(bad as never, 0))).not.toThrow();
    }
  });

  it("reads own keys only", () => {
    const row = decodeMessage(record({ properties: JSON.parse('{"__proto__":{"headers":{"x":1}}}') }), 0);
    expect(row.headers).toEqual({});
  });
});

describe("uniqueFingerprints", () => {
  it("keeps the first of each, in order, and leaves out empty ones", () => {
    const rows = ["b", "", "a", "b", "c", "a"].map((fingerprint, index) => decodeMessage(record({ fingerprint }), index));
    expect(uniqueFingerprints(rows)).toEqual(["b", "a", "c"]);
  });
});

describe("deathOrigin", () => {
  it.each<[string, unknown[], ReturnType<typeof deathOrigin>]>([
    ["no x-death", [], null],
    [
      "the last entry is the first dead-lettering",
      [
        { queue: "retry", exchange: "dlx", "routing-keys": ["retry"] },
        { queue: "orders", exchange: "shop", "routing-keys": ["orders.eu", "x"] },
      ],
      { queue: "orders", exchange: "shop", routingKey: "orders.eu" },
    ],
    ["no routing keys", [{ queue: "orders", exchange: "" }], { queue: "orders", exchange: "", routingKey: "" }],
    ["empty routing keys", [{ queue: "orders", exchange: "", "routing-keys": [] }], { queue: "orders", exchange: "", routingKey: "" }],
    ["an entry that isn't a table", ["x"], { queue: undefined, exchange: undefined, routingKey: "" }],
  ])("%s", (_title, deaths, expected) => {
    expect(deathOrigin(decodeMessage(deadLettered(deaths), 0))).toEqual(expected);
  });
});

describe("secondsToMs", () => {
  it.each<[unknown, number | null]>([
    [1700000000, 1700000000000],
    [1.5, 1500],
    [0, null],
    [-1, null],
    ["1700000000", null],
    [null, null],
    [undefined, null],
    [Number.NaN, null],
  ])("%s", (value, expected) => {
    expect(secondsToMs(value)).toBe(expected);
  });
});

describe("decodeBase64", () => {
  it.each<[string, number[] | null]>([
    ["", []],
    ["AQI=", [1, 2]],
    ["AQID", [1, 2, 3]],
    ["AQ==", [1]],
    ["AQ", null],
    ["AQ=", null],
    ["A Q==", null],
    ["AQ==AQ==", null],
    ["-_8=", null],
  ])("%j", (text, expected) => {
    const bytes = decodeBase64(text);
    expect(bytes === null ? null : [...bytes]).toEqual(expected);
  });
});
