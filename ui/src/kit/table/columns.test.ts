import { describe, expect, it } from "vitest";
import { columnTracks, minimumTableWidth, rowMinWidth } from "./columns";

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

describe("columnTracks", () => {
  it.each<[string, (number | string | undefined)[], boolean, string]>([
    ["pixel widths as they are; columns without one share the rest", [320, undefined, 100], true, "44px 320px minmax(0, 1fr) 100px"],
    ["two columns without a width share equally", [undefined, undefined], false, "minmax(0, 1fr) minmax(0, 1fr)"],
    ["CSS lengths as they are", ["20%", "8rem", undefined], false, "20% 8rem minmax(0, 1fr)"],
    ["every column with a width: the pixel widths share the rest in proportion", [320, 140], true, "minmax(44px, 44fr) minmax(320px, 320fr) minmax(140px, 140fr)"],
    ["no columns: the number column alone", [], true, "minmax(44px, 44fr)"],
  ])("%s", (_, widths, rowNumbers, expected) => {
    expect(columnTracks(widths.map((width) => ({ width })), rowNumbers)).toBe(expected);
  });
});

describe("rowMinWidth", () => {
  it.each<[string, (number | string | undefined)[], boolean, string | undefined]>([
    ["pixel widths and missing ones: none beyond the table's", [100, undefined], true, undefined],
    ["percentages never add to it", ["20%", 100], true, undefined],
    ["CSS lengths: their sum with the pixel widths", ["12rem", 100, undefined], true, "calc(144px + 12rem)"],
  ])("%s", (_, widths, rowNumbers, expected) => {
    expect(rowMinWidth(widths.map((width) => ({ width })), rowNumbers)).toBe(expected);
  });
});
