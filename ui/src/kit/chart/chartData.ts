// Turns the management API's sample histories (`messages_details` and the like) into chart points.

/** One chart point: a time in milliseconds since the epoch and its value. */
export interface ChartPoint {
  t: number;
  v: number;
}

/** One line of a chart. `color` is the stem of a theme token ("s1", "s2", "s3", "ok", "warn", ...). */
export interface ChartSeries {
  label: string;
  color: string;
  /** In ascending time. */
  points: readonly ChartPoint[];
}

/** A management API history: a detail object with its samples. */
export interface SampleHistory {
  samples?: readonly Record<string, unknown>[] | null;
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/**
 * Each sample's `timestamp` and `field` value, sorted by time. A sample without a usable time or value
 * is left out: one such point would otherwise turn the chart's bounds, and every rate next to it, into NaN.
 */
export function seriesPoints(history: SampleHistory | null | undefined, field = "sample"): ChartPoint[] {
  const samples = history?.samples;
  if (!Array.isArray(samples)) return [];
  const points: ChartPoint[] = [];
  for (const sample of samples) {
    const t = sample?.timestamp;
    const v = sample?.[field];
    if (isFiniteNumber(t) && isFiniteNumber(v)) points.push({ t, v });
  }
  return points.sort((a, b) => a.t - b.t);
}

/**
 * Per-second rates of a cumulative counter: one point per consecutive pair at the later time. A counter
 * that went down (the broker restarted) gives 0, and two samples at the same time give no point.
 */
export function ratePoints(history: SampleHistory | null | undefined): ChartPoint[] {
  const points = seriesPoints(history);
  const rates: ChartPoint[] = [];
  for (let index = 1; index < points.length; index++) {
    const earlier = points[index - 1];
    const later = points[index];
    const seconds = (later.t - earlier.t) / 1000;
    if (seconds <= 0) continue;
    rates.push({ t: later.t, v: Math.max(0, (later.v - earlier.v) / seconds) });
  }
  return rates;
}
