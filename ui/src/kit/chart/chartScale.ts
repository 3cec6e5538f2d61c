// The chart's arithmetic, kept apart from drawing: bounds, the round top of the value axis, where a
// time or value lands in the plot, hover snapping and the texts the chart shows. We draw our own
// chart because the axis, the snapping and the accessible name are specified too exactly for a
// charting library to follow without fighting it.
import type { ChartPoint, ChartSeries } from "./chartData";

/** Space around the plot for the value labels (left) and the time labels (bottom), in px. */
export const plotInsets = { left: 44, right: 8, top: 8, bottom: 18 } as const;

/** What the chart spans: the first and last time, and the top of the value axis. */
export interface ChartBounds {
  t0: number;
  t1: number;
  top: number;
}

/** The plot's box inside the chart, in px. */
export interface PlotArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * A round top for the value axis: twice a round half, so the gridlines at 0, top / 2 and top are all
 * round numbers. Up to 4 the top is 2 or 4.
 */
export function niceMax(largest: number): number {
  const half = Math.max(largest, 0) / 2;
  if (half <= 1) return 2;
  let power = 10 ** Math.floor(Math.log10(half));
  // log10 may land a hair off for exact powers of ten; keep half / power in [1, 10).
  if (half / power >= 10) power *= 10;
  if (half / power < 1) power /= 10;
  const ratio = half / power;
  const step = ratio <= 1 ? 1 : ratio <= 2 ? 2 : ratio <= 5 ? 5 : 10;
  return 2 * power * step;
}

/** The points a chart can draw: those with a finite time and value. */
export function drawablePoints(points: readonly ChartPoint[]): readonly ChartPoint[] {
  return points.every(isDrawable) ? points : points.filter(isDrawable);
}

function isDrawable(point: ChartPoint): boolean {
  return Number.isFinite(point.t) && Number.isFinite(point.v);
}

/** Bounds over every point of every series; null when there is no point at all. */
export function chartBounds(series: readonly ChartSeries[]): ChartBounds | null {
  let t0 = Infinity;
  let t1 = -Infinity;
  let largest = -Infinity;
  for (const { points } of series) {
    for (const { t, v } of points) {
      t0 = Math.min(t0, t);
      t1 = Math.max(t1, t);
      largest = Math.max(largest, v);
    }
  }
  if (t0 === Infinity) return null;
  return { t0, t1: t1 === t0 ? t0 + 1 : t1, top: niceMax(largest) };
}

export function plotArea(width: number, height: number): PlotArea {
  return {
    left: plotInsets.left,
    top: plotInsets.top,
    width: Math.max(0, width - plotInsets.left - plotInsets.right),
    height: Math.max(0, height - plotInsets.top - plotInsets.bottom),
  };
}

export function xOfTime(t: number, bounds: ChartBounds, plot: PlotArea): number {
  return plot.left + ((t - bounds.t0) / (bounds.t1 - bounds.t0)) * plot.width;
}

export function yOfValue(v: number, top: number, plot: PlotArea): number {
  return plot.top + plot.height - (v / top) * plot.height;
}

/** The values of the three gridlines, bottom first. */
export function gridValues(top: number): [number, number, number] {
  return [0, top / 2, top];
}

/** The path of a series' line, in SVG path syntax (a canvas draws it as a Path2D); empty below two points. */
export function linePath(points: readonly ChartPoint[], bounds: ChartBounds, plot: PlotArea): string {
  if (points.length < 2) return "";
  return points
    .map((point, index) => {
      const x = round(xOfTime(point.t, bounds, plot));
      const y = round(yOfValue(point.v, bounds.top, plot));
      return `${index === 0 ? "M" : "L"}${x} ${y}`;
    })
    .join(" ");
}

/** The path of the area between a series' line and the value 0; empty below two points. */
export function areaPath(points: readonly ChartPoint[], bounds: ChartBounds, plot: PlotArea): string {
  const line = linePath(points, bounds, plot);
  if (!line) return "";
  const zero = round(yOfValue(0, bounds.top, plot));
  const first = round(xOfTime(points[0].t, bounds, plot));
  const last = round(xOfTime(points[points.length - 1].t, bounds, plot));
  return `${line} L${last} ${zero} L${first} ${zero} Z`;
}

/**
 * Where to centre a 1 px horizontal or vertical line near `position` so that its edges fall on whole
 * device pixels: a canvas line centred on a pixel edge is smeared, half-strength, over two rows.
 */
export function crispLine(position: number, pixelRatio: number): number {
  return (Math.round(position * pixelRatio - pixelRatio / 2) + pixelRatio / 2) / pixelRatio;
}

function round(value: number): number {
  return Math.round(value * 100) / 100;
}

/**
 * Where along the plot a pointer is, 0 at its left edge and 1 at its right: `offsetX` is the pointer's
 * distance from the chart's left edge.
 */
export function hoverFraction(offsetX: number, width: number): number {
  const span = width - plotInsets.left - plotInsets.right;
  if (span <= 0) return 0;
  return Math.min(1, Math.max(0, (offsetX - plotInsets.left) / span));
}

/** The first point nearest to `t`; undefined for no points. */
export function nearestPoint(points: readonly ChartPoint[], t: number): ChartPoint | undefined {
  let best: ChartPoint | undefined;
  let bestDistance = Infinity;
  for (const point of points) {
    const distance = Math.abs(point.t - t);
    if (distance < bestDistance) {
      best = point;
      bestDistance = distance;
    }
  }
  return best;
}

/**
 * The time the hover shows for a pointer at `fraction` of the plot: snapped to the nearest point time
 * of the series with the most points (the first of them on a tie), so the hover box and dots always
 * show real samples. Null when no series has a point.
 */
export function snapHoverTime(fraction: number, bounds: ChartBounds, series: readonly ChartSeries[]): number | null {
  let densest: ChartSeries | undefined;
  for (const candidate of series) {
    if (candidate.points.length > (densest?.points.length ?? 0)) densest = candidate;
  }
  if (!densest) return null;
  const t = bounds.t0 + fraction * (bounds.t1 - bounds.t0);
  return nearestPoint(densest.points, t)?.t ?? null;
}

function twoDigits(value: number): string {
  return String(value).padStart(2, "0");
}

/** A time as local hours and minutes, "09:05". */
export function clockLabel(t: number): string {
  const date = new Date(t);
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
}

/** The last value of a series, formatted, or `none` when it has no point. */
export function latestValue(series: ChartSeries, format: (value: number) => string, none = "–"): string {
  const last = series.points[series.points.length - 1];
  return last ? format(last.v) : none;
}

/** The chart's accessible name: its label, then each series' label and latest value. */
export function chartDescription(
  label: string,
  series: readonly ChartSeries[],
  format: (value: number) => string,
): string {
  return `${label}: ${series.map((line) => `${line.label} ${latestValue(line, format, "no data")}`).join(", ")}`;
}
