import { describe, expect, it } from "vitest";
import { paletteScore } from "./paletteScore";

describe("paletteScore", () => {
  it.each<[string, string, string[], number]>([
    ["an empty query", "", ["Overview"], 1],
    ["a blank query", "   ", ["Overview"], 1],
    ["the main keyword begins with the query", "over", ["Overview", "prod"], 1],
    ["case and blanks around the query don't count", "  OVER ", ["Overview"], 1],
    ["the main keyword holds the query", "view", ["Overview", "prod"], 0.8],
    ["another keyword holds the query", "prod", ["Overview", "prod-eu"], 0.5],
    ["two words across the keywords", "prod over", ["Overview", "prod-eu"], 0.5],
    ["a word found nowhere", "prod stage", ["Overview", "prod-eu"], 0],
    ["no keywords", "x", [], 0],
    ["brackets are plain text", "a(b", ["a(b"], 1],
    ["a pattern is not a pattern", "o.*s", ["orders"], 0],
  ])("%s", (_, query, keywords, expected) => {
    expect(paletteScore("value", query, keywords)).toBe(expected);
  });

  it("scores a connection's Go to item 0.5 when the query names the connection, then the place", () => {
    expect(paletteScore("place:c1:Overview", "billing ov", ["Overview", "billing-prod"])).toBe(0.5);
  });
});
