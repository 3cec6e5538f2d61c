import { describe, expect, it } from "vitest";
import { clampSidePanelWidth } from "./sidePanelWidth";

describe("clampSidePanelWidth", () => {
  it.each([
    { width: 300, window: 1280, shown: 300 },
    { width: 700, window: 1000, shown: 600 },
    { width: 700, window: 1400, shown: 700 },
    { width: 900, window: 2000, shown: 720 },
    { width: 150, window: 1280, shown: 180 },
    { width: -40, window: 1280, shown: 180 },
    { width: 400, window: 200, shown: 180 },
    { width: 250.6, window: 1280, shown: 251 },
    { width: 500, window: 833, shown: 500 },
    { width: 520, window: 833, shown: 500 },
  ])("shows $width as $shown in a window $window px wide", ({ width, window, shown }) => {
    expect(clampSidePanelWidth(width, window)).toBe(shown);
  });
});
