// The figures of the all-clusters view, worked out from each connection's combined report: health,
// totals over the reachable clusters, the queue-depth sparkline and the summed throughput series.
import type { ChartPoint } from "../kit/chart";
import type { Tone } from "../kit/tone";
import type { ProblemInputs } from "./problemInputs";
import { finiteOrNull, isDeadLetterName, nodeProblems } from "./problemRules";

/** The overview columns the all-clusters view asks for. */
export interface GlobalOverview {
  cluster_name?: unknown;
  rabbitmq_version?: unknown;
  queue_totals?: { messages_ready?: unknown; messages_unacknowledged?: unknown; messages_details?: unknown } | null;
  object_totals?: { queues?: unknown; connections?: unknown; consumers?: unknown; channels?: unknown } | null;
  message_stats?: { publish_details?: unknown; deliver_get_details?: unknown } | null;
}

/** What one connection's two fetches gave. `data` only when both have answered. */
export interface GlobalReport {
  data: { overview: GlobalOverview; inputs: ProblemInputs } | null;
  /** The first error of the two, the overview's first. */
  error: string | null;
}

/** Joins the two fetches' reports; null until either has something to say. */
export function combineReports(
  overview: { data: unknown; error: string | null } | undefined,
  inputs: { data: unknown; error: string | null } | undefined,
): GlobalReport | null {
  const error = overview?.error ?? inputs?.error ?? null;
  const both = overview?.data !== undefined && inputs?.data !== undefined;
  if (!both && error === null) return null;
  return {
    data: both ? { overview: overview!.data as GlobalOverview, inputs: inputs!.data as ProblemInputs } : null,
    error,
  };
}

export type Health = { tone: Tone; label: "Checking" | "Unreachable" | "Degraded" | "Healthy" };

/** The health of a connected profile. */
export function clusterHealth(report: GlobalReport | null | undefined): Health {
  if (!report) return { tone: "idle", label: "Checking" };
  if (!report.data) return { tone: "crit", label: "Unreachable" };
  const nodes = Array.isArray(report.data.inputs.nodes) ? report.data.inputs.nodes : [];
  if (nodes.some((node) => nodeProblems(node).length > 0)) return { tone: "warn", label: "Degraded" };
  return { tone: "ok", label: "Healthy" };
}

/** A numeric field, null when it is not a finite number or its parent is missing. */
function field(record: unknown, key: string): number | null {
  if (typeof record !== "object" || record === null) return null;
  return finiteOrNull((record as Record<string, unknown>)[key]);
}

export const publishRate = (overview: GlobalOverview) => field(overview.message_stats?.publish_details, "rate");
export const deliverRate = (overview: GlobalOverview) => field(overview.message_stats?.deliver_get_details, "rate");

export interface GlobalTotals {
  /** Connected profiles with data. */
  reachable: number;
  healthy: number;
  degraded: number;
  down: number;
  publish: number;
  deliver: number;
  ready: number;
  queues: number;
  connections: number;
  consumers: number;
  deadLetterReady: number;
  deadLetterQueues: number;
}

/** Sums over the connected profiles' reports (profiles without a session are left out by the caller). */
export function globalTotals(reports: readonly (GlobalReport | null | undefined)[]): GlobalTotals {
  const totals: GlobalTotals = {
    reachable: 0,
    healthy: 0,
    degraded: 0,
    down: 0,
    publish: 0,
    deliver: 0,
    ready: 0,
    queues: 0,
    connections: 0,
    consumers: 0,
    deadLetterReady: 0,
    deadLetterQueues: 0,
  };
  for (const report of reports) {
    if (!report) continue;
    if (!report.data) {
      totals.down += 1;
      continue;
    }
    const { overview, inputs } = report.data;
    totals.reachable += 1;
    if (clusterHealth(report).label === "Healthy") totals.healthy += 1;
    else totals.degraded += 1;
    totals.publish += publishRate(overview) ?? 0;
    totals.deliver += deliverRate(overview) ?? 0;
    totals.ready += field(overview.queue_totals, "messages_ready") ?? 0;
    totals.queues += field(overview.object_totals, "queues") ?? 0;
    totals.connections += field(overview.object_totals, "connections") ?? 0;
    totals.consumers += field(overview.object_totals, "consumers") ?? 0;
    for (const queue of Array.isArray(inputs.queues) ? inputs.queues : []) {
      const ready = finiteOrNull(queue.messages_ready) ?? 0;
      if (queue.type === "stream" || typeof queue.name !== "string" || !isDeadLetterName(queue.name) || !(ready > 0)) continue;
      totals.deadLetterReady += ready;
      totals.deadLetterQueues += 1;
    }
  }
  return totals;
}

const oneDecimal = (value: number) => {
  const text = value.toFixed(1);
  return text === "-0.0" ? "0.0" : text;
};

/**
 * The polyline of a sparkline in a 100 × 20 box, or null with fewer than two points: time across,
 * the value up from y = 18 with the largest value (at least 1) at y = 2.
 */
export function sparklinePoints(points: readonly ChartPoint[]): string | null {
  if (points.length < 2) return null;
  const first = points[0].t;
  const span = points[points.length - 1].t - first || 1;
  const max = Math.max(1, ...points.map((point) => point.v));
  return points.map((point) => `${oneDecimal(((point.t - first) / span) * 100)},${oneDecimal(18 - (point.v / max) * 16)}`).join(" ");
}

/**
 * Several clusters' series added up by time: each point's time is rounded to the nearest `bucketMs`,
 * values in one bucket are added, and only the buckets that the most series reached are kept, so a
 * cluster whose samples are missing from a bucket doesn't show as a dip.
 */
export function sumByBucket(seriesList: readonly (readonly ChartPoint[])[], bucketMs = 10000): ChartPoint[] {
  const buckets = new Map<number, { value: number; series: Set<number> }>();
  seriesList.forEach((series, index) => {
    for (const point of series) {
      const t = Math.round(point.t / bucketMs) * bucketMs;
      const bucket = buckets.get(t) ?? { value: 0, series: new Set<number>() };
      bucket.value += point.v;
      bucket.series.add(index);
      buckets.set(t, bucket);
    }
  });
  let most = 0;
  for (const bucket of buckets.values()) most = Math.max(most, bucket.series.size);
  return [...buckets.entries()]
    .filter(([, bucket]) => bucket.series.size === most)
    .map(([t, bucket]) => ({ t, v: bucket.value }))
    .sort((a, b) => a.t - b.t);
}
