import { describe, expect, it } from "vitest";
import { clusterHealth, combineReports, globalTotals, sparklinePoints, sumByBucket, type GlobalReport } from "./globalFigures";

const report = (fields: Partial<NonNullable<GlobalReport["data"]>> = {}, error: string | null = null): GlobalReport => ({
  data: { overview: {}, inputs: { queues: [], nodes: [] }, ...fields },
  error,
});

describe("combineReports", () => {
  it.each([
    ["nothing yet", undefined, undefined, null],
    ["only the overview", { data: {}, error: null }, undefined, null],
    ["both", { data: { a: 1 }, error: null }, { data: { queues: [], nodes: [] }, error: null }, { data: { overview: { a: 1 }, inputs: { queues: [], nodes: [] } }, error: null }],
    ["a failed problem fetch", { data: {}, error: null }, { data: undefined, error: "boom" }, { data: null, error: "boom" }],
    ["both failed: the overview's error first", { data: undefined, error: "one" }, { data: undefined, error: "two" }, { data: null, error: "one" }],
    ["data kept through a later failure", { data: {}, error: "late" }, { data: { queues: [], nodes: [] }, error: null }, { data: { overview: {}, inputs: { queues: [], nodes: [] } }, error: "late" }],
  ])("%s", (_, overview, inputs, expected) => {
    expect(combineReports(overview, inputs)).toEqual(expected);
  });
});

describe("clusterHealth", () => {
  it.each([
    ["no report", null, "Checking", "idle"],
    ["a report without data", { data: null, error: "refused" }, "Unreachable", "crit"],
    ["a node with a problem", report({ inputs: { queues: [], nodes: [{ name: "n", running: false }] } }), "Degraded", "warn"],
    ["a queue problem only", report({ inputs: { queues: [{ name: "q", messages_ready: 5000 }], nodes: [{ name: "n", running: true }] } }), "Healthy", "ok"],
  ])("%s is %s", (_, value, label, tone) => {
    expect(clusterHealth(value as GlobalReport | null)).toEqual({ label, tone });
  });
});

describe("globalTotals", () => {
  it("sums the reachable clusters and counts the down ones", () => {
    const a = report({
      overview: {
        queue_totals: { messages_ready: 10 },
        object_totals: { queues: 3, connections: 2, consumers: 4 },
        message_stats: { publish_details: { rate: 1.5 }, deliver_get_details: { rate: 1 } },
      },
      inputs: {
        queues: [
          { name: "orders.dlq", messages_ready: 7 },
          { name: "billing.dlq", messages_ready: 0 },
          { name: "events.dlq", type: "stream", messages_ready: 100 },
          { name: "orders", messages_ready: 3 },
        ],
        nodes: [{ name: "n1", running: true }],
      },
    });
    const b = report({
      overview: { queue_totals: { messages_ready: "x" }, object_totals: { queues: 1 }, message_stats: null },
      inputs: { queues: [{ name: "x-dead-letter", messages_ready: 2 }], nodes: [{ name: "n2", running: true, mem_alarm: true }] },
    });
    expect(globalTotals([a, b, { data: null, error: "refused" }, null])).toEqual({
      reachable: 2,
      healthy: 1,
      degraded: 1,
      down: 1,
      publish: 1.5,
      deliver: 1,
      ready: 10,
      queues: 4,
      connections: 2,
      consumers: 4,
      deadLetterReady: 9,
      deadLetterQueues: 2,
    });
  });
});

describe("sparklinePoints", () => {
  it.each([
    ["no points", [], null],
    ["one point", [{ t: 0, v: 5 }], null],
    ["a rising line", [{ t: 1000, v: 0 }, { t: 2000, v: 5 }, { t: 3000, v: 10 }], "0.0,18.0 50.0,10.0 100.0,2.0"],
    ["values below 1 scale against 1", [{ t: 0, v: 0 }, { t: 10, v: 0.5 }], "0.0,18.0 100.0,10.0"],
    ["all at one time", [{ t: 5, v: 2 }, { t: 5, v: 4 }], "0.0,10.0 0.0,2.0"],
    ["thirds round to one decimal", [{ t: 0, v: 3 }, { t: 1, v: 1 }, { t: 3, v: 2 }], "0.0,2.0 33.3,12.7 100.0,7.3"],
  ])("%s", (_, points, expected) => {
    expect(sparklinePoints(points)).toBe(expected);
  });
});

describe("sumByBucket", () => {
  it("keeps only the buckets that every series reached", () => {
    const a = [{ t: 10_000, v: 1 }, { t: 20_000, v: 1 }, { t: 30_000, v: 1 }];
    const b = [{ t: 14_000, v: 2 }, { t: 21_000, v: 2 }, { t: 31_000, v: 2 }];
    const c = [{ t: 19_000, v: 4 }, { t: 29_000, v: 4 }, { t: 44_000, v: 4 }];
    expect(sumByBucket([a, b, c])).toEqual([
      { t: 20_000, v: 7 },
      { t: 30_000, v: 7 },
    ]);
  });

  it.each([
    ["no series", [], []],
    ["one series, rounded to the nearest bucket", [[{ t: 4_999, v: 1 }, { t: 15_000, v: 2 }]], [{ t: 0, v: 1 }, { t: 20_000, v: 2 }]],
    ["two points of one series in one bucket", [[{ t: 9_000, v: 1 }, { t: 11_000, v: 2 }], [{ t: 10_000, v: 3 }]], [{ t: 10_000, v: 6 }]],
  ])("%s", (_, series, expected) => {
    expect(sumByBucket(series)).toEqual(expected);
  });
});
