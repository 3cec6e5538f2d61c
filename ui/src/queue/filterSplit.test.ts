import { describe, expect, it } from "vitest";
import { splitClauses } from "./filterSplit";

describe("splitClauses", () => {
  it.each<[string, string[]]>([
    ["routing_key = orders.eu and redelivered = true", ["routing_key = orders.eu", "redelivered = true"]],
    ["a = 1 AND b = 2 aNd c = 3", ["a = 1", "b = 2", "c = 3"]],
    ["a = 1\tand\nb = 2", ["a = 1", "b = 2"]],
    ["routing_key = 'sand and stone'", ["routing_key = 'sand and stone'"]],
    ['a = "x \\" and y" and b = 1', ['a = "x \\" and y"', "b = 1"]],
    ["payload ~ /a and b/", ["payload ~ /a and b/"]],
    ["payload ~ /a\\/ and b/ and c = 1", ["payload ~ /a\\/ and b/", "c = 1"]],
    ["payload ~   /a and b/i and c = 1", ["payload ~   /a and b/i", "c = 1"]],
    ["a = x/ and b/ and c = 1", ["a = x/", "b/", "c = 1"]],
    ["brand = sandy", ["brand = sandy"]],
    ["a = band and b = android", ["a = band", "b = android"]],
    ["payload ~ /open", ["payload ~ /open"]],
    ["a = 1 and  and b", ["a = 1", "and b"]],
  ])("%s", (text, clauses) => {
    expect(splitClauses(text)).toEqual({ ok: true, clauses });
  });

  it.each(["routing_key = \"abc", "a = 'x and b = 1", "a = 'it\\'s"])("refuses an unclosed quote in %s", (text) => {
    expect(splitClauses(text)).toEqual({ ok: false, error: `Unclosed quote in "${text}".` });
  });

  it("stays linear on long runs of white space", () => {
    const text = `a = 1${" ".repeat(200_000)}x`;
    expect(splitClauses(text)).toEqual({ ok: true, clauses: [text] });
  });
});
