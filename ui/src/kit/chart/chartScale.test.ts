import { describe, expect, it } from "vitest";
import type { ChartPoint, ChartSeries } from "./chartData";
import {
  areaPath,
  chartBounds,
  chartDescription,
  clockLabel,
  crispLine,
  drawablePoints,
  gridValues,
  hoverFraction,
  linePath,
  nearestPoint,
  niceMax,
  plotArea,
  snapHoverTime,
  xOfTime,
  yOfValue,
} from "./chartScale";

const line = (label: string, points: [number, number][], color = "s1"): ChartSeries => ({
  label,
  color,
  points: points.map(([t, v]) => ({ t, v })),
});

describe("niceMax", () => {
  it.each([
    [0, 2],
    [-5, 2],
    [1, 2],
    [2, 2],
    [3, 4],
    [4, 4],
    [4.2, 10],
    [9, 10],
    [10, 10],
    [20, 20],
    [21, 40],
    [100, 100],
    [250, 400],
    [1000, 1000],
    [2001, 4000],
    [1e6, 1e6],
    [0.5, 2],
  ])("of %s is %s", (largest, top) => {
    expect(niceMax(largest)).toBe(top);
  });

  it.each([5, 37, 250, 999, 1234, 98765, 3.3e9])("puts round gridlines at 0, half and top, with %s inside", (largest) => {
    const top = niceMax(largest);
    expect(top).toBeGreaterThanOrEqual(largest);
    const [, half] = gridValues(top);
    expect(half / 10 ** Math.floor(Math.log10(half))).toSatisfy((lead: number) => [1, 2, 5].includes(lead));
  });
});

describe("chartBounds", () => {
  it.each([
    ["no series", [], null],
    ["series without points", [line("a", []), line("b", [])], null],
    ["a single point: one millisecond wide", [line("a", [[5000, 3]])], { t0: 5000, t1: 5001, top: 4 }],
    ["points of several series", [line("a", [[1000, 3], [4000, 9]]), line("b", [[500, 2], [3000, 250]])], { t0: 500, t1: 4000, top: 400 }],
    ["only negative values: never below 0", [line("a", [[0, -5], [1000, -1]])], { t0: 0, t1: 1000, top: 2 }],
    ["only zeros", [line("a", [[0, 0], [1000, 0]])], { t0: 0, t1: 1000, top: 2 }],
  ] as [string, ChartSeries[], unknown][])("over %s", (_, series, bounds) => {
    expect(chartBounds(series)).toEqual(bounds);
  });
});

describe("drawablePoints", () => {
  it("keeps a series of finite points as it is and drops the rest elsewhere", () => {
    const clean: ChartPoint[] = [{ t: 1, v: 2 }];
    expect(drawablePoints(clean)).toBe(clean);
    expect(drawablePoints([{ t: 1, v: NaN }, { t: 2, v: 3 }, { t: Infinity, v: 1 }])).toEqual([{ t: 2, v: 3 }]);
  });
});

describe("plot scale", () => {
  const bounds = { t0: 1000, t1: 3000, top: 10 };
  const plot = plotArea(252, 126);

  it("leaves the insets around the plot", () => {
    expect(plot).toEqual({ left: 44, top: 8, width: 200, height: 100 });
    expect(plotArea(30, 10)).toEqual({ left: 44, top: 8, width: 0, height: 0 });
  });

  it.each([
    [1000, 44],
    [2000, 144],
    [3000, 244],
  ])("puts time %s at x %s", (t, x) => {
    expect(xOfTime(t, bounds, plot)).toBe(x);
  });

  it.each([
    [0, 108],
    [5, 58],
    [10, 8],
  ])("puts value %s at y %s", (v, y) => {
    expect(yOfValue(v, 10, plot)).toBe(y);
  });

  it("draws a line and the area under it to 0, from two points on", () => {
    const points = [
      { t: 1000, v: 0 },
      { t: 2000, v: 5 },
      { t: 3000, v: 10 },
    ];
    expect(linePath(points, bounds, plot)).toBe("M44 108 L144 58 L244 8");
    expect(areaPath(points, bounds, plot)).toBe("M44 108 L144 58 L244 8 L244 108 L44 108 Z");
    expect(linePath(points.slice(0, 1), bounds, plot)).toBe("");
    expect(areaPath([], bounds, plot)).toBe("");
  });

  it("keeps a line across a gap in the samples", () => {
    const points = [
      { t: 1000, v: 10 },
      { t: 3000, v: 10 },
    ];
    expect(linePath(points, bounds, plot)).toBe("M44 8 L244 8");
  });
});

describe("crispLine", () => {
  it.each([
    [108, 1, 108.5],
    [57.6, 1, 57.5],
    [108, 2, 108],
    [57.6, 2, 57.5],
    [108, 3, 649 / 6],
    [108, 1.5, 647 / 6],
  ])("centres a 1 px line near %s, at %s device pixels to a CSS pixel, on %s", (position, ratio, centre) => {
    expect(crispLine(position, ratio)).toBeCloseTo(centre, 9);
    // The line's top edge lands on a whole device pixel.
    const edge = (crispLine(position, ratio) - 0.5) * ratio;
    expect(Math.abs(edge - Math.round(edge))).toBeLessThan(1e-9);
  });
});

describe("hover", () => {
  it.each([
    [44, 252, 0],
    [144, 252, 0.5],
    [244, 252, 1],
    [0, 252, 0],
    [400, 252, 1],
    [50, 40, 0],
  ])("takes x %s in a chart %s wide as fraction %s", (x, width, fraction) => {
    expect(hoverFraction(x, width)).toBe(fraction);
  });

  const bounds = { t0: 0, t1: 10000, top: 10 };

  it.each([
    ["snaps to the nearest time of the series with the most points", 0.32, [line("few", [[0, 1], [10000, 1]]), line("many", [[0, 1], [3000, 1], [4000, 1], [10000, 1]])], 3000],
    ["takes the first series of the most points on a tie", 0.45, [line("a", [[0, 1], [5000, 1]]), line("b", [[0, 1], [4000, 1]])], 5000],
    ["takes the first nearest time on a tie", 0.5, [line("a", [[4000, 1], [6000, 1]])], 4000],
    ["gives the only time of a single point", 1, [line("a", [[7000, 1]])], 7000],
    ["gives nothing without points", 0.5, [line("a", [])], null],
  ] as [string, number, ChartSeries[], number | null][])("%s", (_, fraction, series, time) => {
    expect(snapHoverTime(fraction, bounds, series)).toBe(time);
  });

  it("finds the first nearest point, and none in an empty series", () => {
    const points = [
      { t: 0, v: 1 },
      { t: 10, v: 2 },
      { t: 20, v: 3 },
    ];
    expect(nearestPoint(points, 14)).toEqual({ t: 10, v: 2 });
    expect(nearestPoint(points, 15)).toEqual({ t: 10, v: 2 });
    expect(nearestPoint([], 15)).toBeUndefined();
  });
});

describe("texts", () => {
  it.each([
    [new Date(2024, 2, 7, 9, 5, 59).getTime(), "09:05"],
    [new Date(2024, 2, 7, 23, 59).getTime(), "23:59"],
    [new Date(2024, 2, 7, 0, 0).getTime(), "00:00"],
  ])("shows %s as %s", (t, text) => {
    expect(clockLabel(t)).toBe(text);
  });

  const format = (value: number) => `${value}/s`;

  it.each([
    ["one series", [line("Published", [[0, 1], [1000, 4]])], "Message rates: Published 4/s"],
    ["a series without data", [line("Published", [[0, 1]]), line("Delivered", [])], "Message rates: Published 1/s, Delivered no data"],
    ["no series", [], "Message rates: "],
  ] as [string, ChartSeries[], string][])("names a chart of %s", (_, series, name) => {
    expect(chartDescription("Message rates", series, format)).toBe(name);
  });
});
