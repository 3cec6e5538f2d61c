import { describe, expect, it } from "vitest";
import { minimumTableWidth } from "./columns";

describe("minimumTableWidth", () => {
  it.each<[string, (number | string | undefined)[], boolean, number]>([
    ["pixel widths as they are, plus the number column", [100, 60], true, 204],
    ["a missing width counts 200", [undefined, 50], true, 294],
    ["a CSS length counts 120", ["20%", "8rem"], true, 284],
    ["without row numbers", [100, undefined], false, 300],
    ["no columns: the number column alone", [], true, 44],
  ])("%s", (_, widths, rowNumbers, expected) => {
    expect(minimumTableWidth(widths.map((width) => ({ width })), rowNumbers)).toBe(expected);
  });
});
