import { describe, expect, it } from "vitest";
import { visibleWindow, type ExpandedBlock, type RowWindow } from "./visibleWindow";

describe("visibleWindow", () => {
  it.each<[string, number, number, number, number, ExpandedBlock | null, RowWindow]>([
    // count, row height, scroll top, viewport height, expanded block → window
    ["at the top: the visible rows and 12 below", 1000, 25, 0, 800, null, { start: 0, end: 44, padTop: 0, padBottom: 956 * 25 }],
    ["scrolled: 12 rows above the first visible one", 1000, 25, 2510, 800, null, { start: 88, end: 144, padTop: 88 * 25, padBottom: 856 * 25 }],
    ["a partial last row still counts", 1000, 25, 0, 810, null, { start: 0, end: 45, padTop: 0, padBottom: 955 * 25 }],
    ["at the bottom: end stops at the count", 1000, 25, 24200, 800, null, { start: 956, end: 1000, padTop: 956 * 25, padBottom: 0 }],
    ["another row height", 1000, 20, 2000, 400, null, { start: 88, end: 132, padTop: 88 * 20, padBottom: 868 * 20 }],
    ["a block below the window pads the bottom", 1000, 25, 0, 800, { index: 500, height: 300 }, { start: 0, end: 44, padTop: 0, padBottom: 956 * 25 + 300 }],
    ["a block inside the window pads neither side", 1000, 25, 0, 800, { index: 10, height: 300 }, { start: 0, end: 44, padTop: 0, padBottom: 956 * 25 }],
    ["inside the block: its row counts as the first", 1000, 25, 11 * 25 + 100, 800, { index: 10, height: 300 }, { start: 0, end: 54, padTop: 0, padBottom: 946 * 25 }],
    ["on the expanded row's end: its row is the first", 1000, 25, 11 * 25, 800, { index: 10, height: 300 }, { start: 0, end: 54, padTop: 0, padBottom: 946 * 25 }],
    ["past the block: its height is taken off", 1000, 25, 11 * 25 + 300 + 100 * 25, 800, { index: 10, height: 300 }, { start: 99, end: 155, padTop: 99 * 25 + 300, padBottom: 845 * 25 }],
    ["a block on the end row pads the bottom", 1000, 25, 0, 800, { index: 44, height: 300 }, { start: 0, end: 44, padTop: 0, padBottom: 956 * 25 + 300 }],
    ["a block on the last window row pads nothing", 1000, 25, 0, 800, { index: 43, height: 300 }, { start: 0, end: 44, padTop: 0, padBottom: 956 * 25 }],
    ["a block beyond the rows pads nothing", 20, 25, 0, 800, { index: 30, height: 300 }, { start: 0, end: 20, padTop: 0, padBottom: 0 }],
    ["no rows", 0, 25, 0, 800, null, { start: 0, end: 0, padTop: 0, padBottom: 0 }],
  ])("%s", (_, count, rowHeight, top, height, expanded, expected) => {
    expect(visibleWindow(count, rowHeight, { top, height }, expanded)).toEqual(expected);
  });

  it("shows the last rows, not padding alone, when the list shrank below a far scroll", () => {
    // 20,000 rows scrolled near the end, then filtered down to 150 before the browser clamps the scroll.
    const window = visibleWindow(150, 25, { top: 19_000 * 25, height: 800 }, null);
    expect(window.end).toBe(150);
    expect(window.start).toBeLessThan(window.end);
    expect(window.padTop + (window.end - window.start) * 25 + window.padBottom).toBe(150 * 25);
  });
});
