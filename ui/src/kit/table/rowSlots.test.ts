import { describe, expect, it } from "vitest";
import { noRowSlots, placeRows, type RowSlots } from "./rowSlots";

const keys = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => `q${from + i}`);

/** Places the windows one after the other, as a table shows them. */
function placeAll(...windows: string[][]): RowSlots[] {
  const placed: RowSlots[] = [];
  windows.reduce((previous, window) => {
    const next = placeRows(previous, window);
    placed.push(next);
    return next;
  }, noRowSlots);
  return placed;
}

const slotOf = (placed: RowSlots, rowKey: string) => placed.slots[placed.rowKeys.indexOf(rowKey)];

describe("placeRows", () => {
  it("gives the first window new element keys, all different", () => {
    const [first] = placeAll(keys(0, 5));
    expect(first.slots).toEqual(["row-0", "row-1", "row-2", "row-3", "row-4"]);
    expect(first.issued).toBe(5);
  });

  it.each([
    ["down a little", keys(0, 6), keys(2, 8)],
    ["up a little", keys(10, 16), keys(7, 13)],
    ["to a window that shares one row", keys(0, 6), keys(5, 11)],
    ["after a sort that keeps some rows in view", ["a", "b", "c", "d"], ["d", "x", "b", "y"]],
  ])("keeps the element of every row that stays, and gives the others new ones, when the window moves %s", (_, before, after) => {
    const [first, second] = placeAll(before, after);
    const firstKeys = new Set(first.slots);
    for (const rowKey of after) {
      if (before.includes(rowKey)) expect(slotOf(second, rowKey)).toBe(slotOf(first, rowKey));
      else expect(firstKeys.has(slotOf(second, rowKey))).toBe(false);
    }
    expect(new Set(second.slots).size).toBe(after.length);
  });

  it.each([
    ["as long", keys(0, 5), keys(100, 105), ["row-0", "row-1", "row-2", "row-3", "row-4"]],
    ["shorter, at the end of the list", keys(0, 5), keys(100, 103), ["row-0", "row-1", "row-2"]],
    ["longer", keys(0, 3), keys(100, 105), ["row-0", "row-1", "row-2", "row-3", "row-4"]],
  ])("hands the elements over in order when the window jumps to rows none of which were shown, the new one %s", (_, before, after, slots) => {
    const [, second] = placeAll(before, after);
    expect(second.slots).toEqual(slots);
  });

  it("never hands out a key in use, after jumps and moves have mixed the elements up", () => {
    // q0's element shows q100 after the jump; when q0 comes back beside q100, each needs its own.
    const placed = placeAll(keys(0, 4), keys(100, 104), keys(101, 105), ["q0", "q101", "q102", "q103"], keys(0, 4));
    for (const window of placed) expect(new Set(window.slots).size).toBe(window.slots.length);
    const [, jumped, moved, back] = placed;
    expect(slotOf(moved, "q101")).toBe(slotOf(jumped, "q101"));
    expect(slotOf(back, "q101")).toBe(slotOf(moved, "q101"));
  });

  it("answers the same keys for the same window, so a render that changes no rows moves no elements", () => {
    const [first, again] = placeAll(keys(3, 9), keys(3, 9));
    expect(again.slots).toEqual(first.slots);
    expect(again.issued).toBe(first.issued);
  });
});
