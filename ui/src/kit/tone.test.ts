import { describe, expect, it } from "vitest";
import { meterRatio, meterTone } from "./tone";

describe("meterRatio", () => {
  it.each([
    [50, 100, 0.5],
    [0, 100, 0],
    [100, 100, 1],
    [150, 100, 1],
    [-5, 100, 0],
    [5, 0, 0],
    [5, -10, 0],
    [5, NaN, 0],
    [5, null, 0],
    [NaN, 100, 0],
    [undefined, 100, 0],
    [Infinity, 100, 0],
    [5, Infinity, 0],
  ])("%s of %s → %s", (value, max, ratio) => {
    expect(meterRatio(value, max)).toBe(ratio);
  });
});

describe("meterTone", () => {
  it.each([
    [0, "ok"],
    [0.7499, "ok"],
    [0.75, "warn"],
    [0.8999, "warn"],
    [0.9, "crit"],
    [1, "crit"],
  ])("%s → %s", (ratio, tone) => {
    expect(meterTone(ratio)).toBe(tone);
  });
});
