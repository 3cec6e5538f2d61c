import { describe, expect, it } from "vitest";
import type { Column, SortState, SortValue } from "./columns";
import { compareValues, nextSort, sortRows } from "./sorting";

const sign = (value: number) => Math.sign(value) + 0;

describe("compareValues", () => {
  it.each<[string, SortValue, SortValue, number]>([
    ["two missing values are equal", null, undefined, 0],
    ["a missing value goes after a number", null, 1, 1],
    ["a number goes before a missing value", 1, undefined, -1],
    ["a missing value goes after a text", undefined, "a", 1],
    ["numbers by difference", 2, 10, -1],
    ["negative numbers", -5, -50, 1],
    ["equal infinities", Infinity, Infinity, 0],
    ["NaN is missing, after a number", NaN, 3, 1],
    ["a number goes before NaN", 3, NaN, -1],
    ["NaN equals a missing value", NaN, null, 0],
    ["text with numbers in natural order", "item2", "item10", -1],
    ["case is ignored", "a", "A", 0],
    ["accents are ignored", "é", "e", 0],
    ["texts in order", "beta", "Alpha", 1],
    ["a number and a text compare as texts", 10, "9", 1],
  ])("%s", (_, a, b, expected) => {
    expect(sign(compareValues(a, b))).toBe(expected);
  });

  it("orders a column of numbers, NaN and missing values consistently, whatever the start order", () => {
    const values: SortValue[] = [3, NaN, 1, null, 2, NaN, undefined, 0];
    const expected = [0, 1, 2, 3];
    for (let shift = 0; shift < values.length; ++shift) {
      const start = [...values.slice(shift), ...values.slice(0, shift)];
      const sorted = [...start].sort(compareValues);
      expect(sorted.slice(0, 4)).toEqual(expected);
      expect(sorted.slice(4).every((value) => value == null || Number.isNaN(value))).toBe(true);
    }
  });
});

interface Queue {
  name: string;
  messages?: number;
}

const columns: Column<Queue>[] = [
  { id: "name", header: "Name", cell: (row) => row.name, sortValue: (row) => row.name },
  { id: "messages", header: "Messages", cell: (row) => row.messages, sortValue: (row) => row.messages },
  { id: "note", header: "Note", cell: () => "" },
];

const queues: Queue[] = [
  { name: "b", messages: 5 },
  { name: "a" },
  { name: "c", messages: 1 },
  { name: "d", messages: 5 },
];

const names = (rows: readonly Queue[]) => rows.map((row) => row.name).join("");

describe("sortRows", () => {
  it.each<[string, SortState, boolean, string]>([
    ["keeps the caller's order without a sort", null, false, "bacd"],
    ["keeps the caller's order under manualSort", { column: "messages", desc: false }, true, "bacd"],
    ["keeps the caller's order for a column without a sort value", { column: "note", desc: false }, false, "bacd"],
    ["keeps the caller's order for an unknown column", { column: "gone", desc: true }, false, "bacd"],
    ["sorts ascending, missing values last, equal values in the caller's order", { column: "messages", desc: false }, false, "cbda"],
    ["reverses for descending, missing values first", { column: "messages", desc: true }, false, "adbc"],
    ["sorts texts", { column: "name", desc: false }, false, "abcd"],
  ])("%s", (_, sort, manualSort, expected) => {
    expect(names(sortRows(queues, columns, sort, manualSort))).toBe(expected);
  });

  it("answers the caller's array itself when it doesn't sort", () => {
    expect(sortRows(queues, columns, null, false)).toBe(queues);
  });
});

describe("nextSort", () => {
  it.each<[string, SortState, SortState]>([
    ["no sort → ascending", null, { column: "name", desc: false }],
    ["another column → this one ascending", { column: "messages", desc: true }, { column: "name", desc: false }],
    ["ascending → descending", { column: "name", desc: false }, { column: "name", desc: true }],
    ["descending → no sort", { column: "name", desc: true }, null],
  ])("%s", (_, current, expected) => {
    expect(nextSort(current, "name")).toEqual(expected);
  });
});
