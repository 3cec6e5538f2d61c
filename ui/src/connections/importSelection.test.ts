import { describe, expect, it } from "vitest";
import type { ImportPreviewEntry } from "../data/connectionsExport";
import {
  chosenInOrder,
  connectionCount,
  importablePositions,
  initialSelection,
  isAllSelected,
  toggled,
  toggledAll,
} from "./importSelection";

function entry(index: number, change: Partial<ImportPreviewEntry> = {}): ImportPreviewEntry {
  return { index, name: `c${index}`, address: `h${index}:15672`, warning: null, error: null, exists: false, ...change };
}

const file = [
  entry(0),
  entry(1, { exists: true }),
  entry(2, { name: "", address: "", error: "\"Imported connection 3\" can't be read: missing field `source`" }),
  entry(3, { warning: "check it" }),
];

describe("import selection", () => {
  it("starts with the readable entries that aren't saved yet", () => {
    expect(chosenInOrder(initialSelection(file))).toEqual([0, 3]);
    expect(importablePositions(file)).toEqual([0, 1, 3]);
  });

  it("starts with nothing when every entry exists already", () => {
    const saved = [entry(0, { exists: true }), entry(1, { exists: true })];
    expect(initialSelection(saved).size).toBe(0);
    expect(isAllSelected(saved, initialSelection(saved))).toBe(false);
  });

  it.each([
    [[0, 1, 3], true],
    [[0, 3], false],
    [[0, 1, 2, 3], true],
    [[], false],
  ])("with %j chosen, all are chosen: %s", (chosen, all) => {
    expect(isAllSelected(file, new Set(chosen))).toBe(all);
  });

  it("is never all chosen without a readable entry", () => {
    const unreadable = [entry(0, { error: "bad" })];
    expect(isAllSelected(unreadable, new Set())).toBe(false);
    expect(toggledAll(unreadable, new Set()).size).toBe(0);
  });

  it("toggles one entry, and all readable ones, never the unreadable", () => {
    expect(chosenInOrder(toggled(new Set([0, 3]), 1))).toEqual([0, 1, 3]);
    expect(chosenInOrder(toggled(new Set([0, 3]), 3))).toEqual([0]);
    const all = toggledAll(file, new Set([3]));
    expect(chosenInOrder(all)).toEqual([0, 1, 3]);
    expect(toggledAll(file, all).size).toBe(0);
  });

  it("sends the positions in ascending order whatever order they were ticked in", () => {
    let selected: ReadonlySet<number> = new Set();
    for (const position of [3, 0, 1]) selected = toggled(selected, position);
    expect(chosenInOrder(selected)).toEqual([0, 1, 3]);
  });

  it.each([
    [0, "0 connections"],
    [1, "1 connection"],
    [2, "2 connections"],
    [1234, "1,234 connections"],
  ])("counts %i as %j", (count, text) => {
    expect(connectionCount(count)).toBe(text);
  });
});
