import { describe, expect, it } from "vitest";
import { actualSizeView, fitView, isDrag, panBy, pinchOf, wheelFactor, zoomAbout } from "./panZoom";

describe("fitView", () => {
  it.each([
    // area, content, min, max, view
    ["a small drawing stays at full size, centred, 20 px up", { width: 1000, height: 600 }, { width: 500, height: 200 }, 0.8, 1, { k: 1, x: 250, y: 180 }],
    ["a wide drawing shrinks to the width", { width: 524, height: 1000 }, { width: 1000, height: 100 }, 0.15, 1.2, { k: 0.5, x: 12, y: 475 }],
    ["never below the minimum", { width: 224, height: 224 }, { width: 2000, height: 2000 }, 0.8, 1, { k: 0.8, x: 12, y: 4 }],
    ["never above the maximum", { width: 1224, height: 1224 }, { width: 100, height: 100 }, 0.15, 1.2, { k: 1.2, x: 552, y: 552 }],
  ])("%s", (_title, area, content, min, max, view) => {
    expect(fitView(area, content, min, max)).toEqual(view);
  });

  it("needs sizes", () => {
    expect(fitView({ width: 0, height: 10 }, { width: 10, height: 10 }, 0.8, 1)).toBeNull();
    expect(fitView({ width: 10, height: 10 }, { width: 10, height: 0 }, 0.8, 1)).toBeNull();
  });
});

describe("zoom and pan", () => {
  it("keeps the point under the cursor in place", () => {
    const view = zoomAbout({ k: 1, x: 10, y: 20 }, 2, { x: 110, y: 220 });
    expect(view).toEqual({ k: 2, x: -90, y: -180 });
    // The content point (100, 200) was at (110, 220) and still is.
    expect(view.x + 100 * view.k).toBe(110);
  });

  it.each([
    [{ k: 2.4, x: 0, y: 0 }, 2, 2.5],
    [{ k: 0.2, x: 0, y: 0 }, 0.5, 0.15],
  ])("holds the scale within its limits: %j times %d", (view, factor, k) => {
    expect(zoomAbout(view, factor, { x: 0, y: 0 }).k).toBeCloseTo(k);
  });

  it.each([
    [100, 0, false, Math.exp(-0.15)],
    [-100, 0, false, Math.exp(0.15)],
    [3, 1, false, Math.exp(-48 * 0.0015)],
    [10, 0, true, Math.exp(-0.1)],
  ])("wheel delta %d (mode %d, ctrl %s)", (delta, mode, ctrl, factor) => {
    expect(wheelFactor(delta, mode, ctrl)).toBeCloseTo(factor, 10);
  });

  it("pans, counts a drag from 4 px, and measures a pinch", () => {
    expect(panBy({ k: 1, x: 1, y: 2 }, 5, -5)).toEqual({ k: 1, x: 6, y: -3 });
    expect(isDrag(3, 2)).toBe(false);
    expect(isDrag(4, 0)).toBe(true);
    expect(pinchOf({ x: 0, y: 0 }, { x: 6, y: 8 })).toEqual({ distance: 10, mid: { x: 3, y: 4 } });
    expect(actualSizeView({ width: 100, height: 100 }, { width: 500, height: 50 })).toEqual({ k: 1, x: 12, y: 25 });
  });
});
