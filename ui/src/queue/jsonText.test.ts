import { describe, expect, it } from "vitest";
import { compactJson, faithfulJson, numbersSurvive } from "./jsonText";
import { decodeMessage } from "./messageRow";
import { record } from "./test/records";

const deep = (depth: number) => `${"[".repeat(depth)}${"]".repeat(depth)}`;

describe("numbersSurvive", () => {
  it.each<[string, boolean]>([
    ["[1, -2, 0, 123456789012345]", true],
    ["[9007199254740991, -9007199254740991]", true],
    ["[9007199254740993]", false],
    ["[-9007199254740993]", false],
    // 2^60 is a double exactly, but written back as 1152921504606847000.
    ["[1152921504606846976]", false],
    ["[1e300, 5e-324]", true],
    ["[12345678901234567890]", false],
    ["[0.1, 1.50, 2e3, 1E-7, -0.0]", true],
    ["[0.30000000000000000001]", false],
    ["[1e400]", false],
    ["[1e-400]", false],
    ['["9007199254740993", "1e400"]', true],
    ['{"a\\"1": 9007199254740993}', false],
    ['{"9007199254740993": 1}', true],
  ])("%s", (text, expected) => {
    expect(numbersSurvive(text)).toBe(expected);
  });
});

describe("compactJson", () => {
  it("writes values and gives null for what can't be written", () => {
    expect(compactJson({ a: [1, "x"] })).toBe('{"a":[1,"x"]}');
    expect(compactJson(JSON.parse(deep(100_000)))).toBeNull();
    expect(compactJson(undefined)).toBeNull();
  });
});

describe("faithfulJson", () => {
  it.each<[string, string, string | null]>([
    ["an object, compacted", '{ "a": 1,\n "b": [true, null] }', '{"a":1,"b":[true,null]}'],
    ["a huge integer stays text", '{"id": 12345678901234567890}', null],
    ["nesting too deep to write", deep(100_000), null],
    ["text is not JSON", "hello", null],
  ])("%s", (_title, payload, expected) => {
    expect(faithfulJson(decodeMessage(record({ payload }), 0))).toBe(expected);
  });
});
