import { describe, expect, it } from "vitest";
import { ratePoints, seriesPoints, type SampleHistory } from "./chartData";

const history = (...samples: Record<string, unknown>[]): SampleHistory => ({ samples });

describe("seriesPoints", () => {
  it.each([
    ["a missing history", undefined, []],
    ["a null history", null, []],
    ["no samples", {}, []],
    ["an empty sample list", history(), []],
    ["one sample", history({ timestamp: 1000, sample: 5 }), [{ t: 1000, v: 5 }]],
    [
      "samples newest first, as the API sends them",
      history({ timestamp: 3000, sample: 9 }, { timestamp: 1000, sample: 5 }, { timestamp: 2000, sample: 7 }),
      [
        { t: 1000, v: 5 },
        { t: 2000, v: 7 },
        { t: 3000, v: 9 },
      ],
    ],
    [
      "a gap where a sample has no usable value or time",
      history(
        { timestamp: 1000, sample: 5 },
        { timestamp: 2000, sample: null },
        { timestamp: 3000 },
        { sample: 4 },
        { timestamp: 4000, sample: "8" },
        { timestamp: 5000, sample: 11 },
      ),
      [
        { t: 1000, v: 5 },
        { t: 5000, v: 11 },
      ],
    ],
  ] as [string, SampleHistory | null | undefined, unknown][])("gives %s as points", (_, input, points) => {
    expect(seriesPoints(input)).toEqual(points);
  });

  it("reads another field when asked", () => {
    expect(seriesPoints(history({ timestamp: 1000, sample: 1, rate: 2.5 }), "rate")).toEqual([{ t: 1000, v: 2.5 }]);
  });
});

describe("ratePoints", () => {
  it.each([
    ["a counter that went down gives 0", [[0, 100], [5000, 90]], [{ t: 5000, v: 0 }]],
    ["a rising counter gives its rate per second", [[0, 100], [5000, 150]], [{ t: 5000, v: 10 }]],
    ["a single sample gives nothing", [[0, 100]], []],
    ["two samples at the same time give nothing", [[0, 100], [0, 200]], []],
    [
      "a pair at the same time is skipped, the rest rated",
      [[0, 100], [5000, 150], [5000, 160], [10000, 210]],
      [
        { t: 5000, v: 10 },
        { t: 10000, v: 10 },
      ],
    ],
    [
      "a sample without a value rates across the gap over the real time",
      [[0, 0], [5000, null], [10000, 100]],
      [{ t: 10000, v: 10 }],
    ],
  ] as [string, [number, number | null][], unknown][])("%s", (_, samples, rates) => {
    const input = history(...samples.map(([timestamp, sample]) => ({ timestamp, sample })));
    expect(ratePoints(input)).toEqual(rates);
  });

  it("gives nothing for a missing history", () => {
    expect(ratePoints(undefined)).toEqual([]);
  });
});
