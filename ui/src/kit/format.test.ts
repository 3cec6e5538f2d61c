import { describe, expect, it } from "vitest";
import {
  compactNumber,
  formatAgo,
  formatBytes,
  formatCompact,
  formatDateTime,
  formatDuration,
  formatInt,
  formatPercent,
  formatRate,
  shortNodeName,
} from "./format";

const missing: [string, unknown][] = [
  ["null", null],
  ["undefined", undefined],
  ["NaN", NaN],
  ["Infinity", Infinity],
  ["-Infinity", -Infinity],
];

describe.each([
  ["formatInt", formatInt],
  ["formatCompact", formatCompact],
  ["formatRate", formatRate],
  ["formatBytes", formatBytes],
  ["formatDuration", formatDuration],
  ["formatAgo", (v: number) => formatAgo(v, 1_000_000)],
  ["formatDateTime", formatDateTime],
  ["formatPercent", formatPercent],
])("%s of a missing value", (_name, format) => {
  it.each(missing)("%s gives the en dash", (_label, value) => {
    expect(format(value as number)).toBe("–");
  });
});

describe("formatInt", () => {
  it.each([
    [0, "0"],
    [7, "7"],
    [999, "999"],
    [1000, "1,000"],
    [1234567.4, "1,234,567"],
    [1234567.5, "1,234,568"],
    [-1234.4, "-1,234"],
    [-0.4, "0"],
    [0.5, "1"],
  ])("%s → %s", (v, text) => {
    expect(formatInt(v)).toBe(text);
  });
});

describe("compactNumber", () => {
  it.each([
    [10.0, "10"],
    [12.345, "12.3"],
    [99.94, "99.9"],
    [99.96, "100"],
    [100, "100"],
    [999.999, "1000"],
    [-25, "-25"],
  ])("%s → %s", (x, text) => {
    expect(compactNumber(x)).toBe(text);
  });
});

describe("formatCompact", () => {
  it.each([
    [0, "0"],
    [9999, "9,999"],
    [10000, "10k"],
    [12345, "12.3k"],
    [999999, "1000k"],
    [1_000_000, "1M"],
    [2_500_000, "2.5M"],
    [123_456_789, "123M"],
    [1e9, "1B"],
    [1.25e9, "1.3B"],
    [-25000, "-25k"],
    [-9999, "-9,999"],
    [-2_500_000, "-2.5M"],
  ])("%s → %s", (v, text) => {
    expect(formatCompact(v)).toBe(text);
  });
});

describe("formatRate", () => {
  it.each([
    [0, "0/s"],
    [0.04, "0/s"],
    [-0.04, "0/s"],
    [0.05, "0.1/s"],
    [2.46, "2.5/s"],
    [3, "3/s"],
    [9.94, "9.9/s"],
    [-2.46, "-2.5/s"],
    [10, "10/s"],
    [1234, "1,234/s"],
    [15200, "15.2k/s"],
    [3_000_000, "3M/s"],
  ])("%s → %s", (v, text) => {
    expect(formatRate(v)).toBe(text);
  });
});

describe("formatBytes", () => {
  it.each([
    [0, "0 B"],
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1.0 KiB"],
    [1536, "1.5 KiB"],
    [1048575, "1024 KiB"],
    [1048576, "1.0 MiB"],
    [150 * 1024 * 1024, "150 MiB"],
    [99.94 * 1024 ** 3, "99.9 GiB"],
    [2 * 1024 ** 4, "2.0 TiB"],
    [2048 * 1024 ** 4, "2048 TiB"],
    [-1536, "-1.5 KiB"],
    [-512, "-512 B"],
  ])("%s → %s", (v, text) => {
    expect(formatBytes(v)).toBe(text);
  });
});

describe("formatDuration", () => {
  it.each([
    [0, "0 ms"],
    [0.4, "0 ms"],
    [250.6, "251 ms"],
    [999, "999 ms"],
    [1000, "1 s"],
    [59999, "59 s"],
    [60000, "1 min"],
    [61000, "1 min"],
    [3599999, "59 min"],
    [3600000, "1 h"],
    [5400000, "1 h 30 min"],
    [86399999, "23 h 59 min"],
    [86400000, "1 d"],
    [90000000, "1 d 1 h"],
    [3 * 86400000 + 60000, "3 d"],
  ])("%s ms → %s", (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});

describe("formatAgo", () => {
  const now = 1_700_000_000_000;
  it.each([
    ["no time (0)", 0, "–"],
    ["4999 ms ago", now - 4999, "just now"],
    ["5000 ms ago", now - 5000, "5 s ago"],
    ["a time in the future", now + 60000, "just now"],
    ["90 minutes ago", now - 5400000, "1 h 30 min ago"],
    ["two days ago", now - 2 * 86400000, "2 d ago"],
  ])("%s → %s", (_label, t, text) => {
    expect(formatAgo(t, now)).toBe(text);
  });

  it("measures from the current time by default", () => {
    expect(formatAgo(Date.now() - 120_000)).toBe("2 min ago");
  });
});

describe("formatDateTime", () => {
  it.each([
    [new Date(2024, 2, 7, 9, 5, 1).getTime(), "2024-03-07 09:05:01"],
    [new Date(1999, 11, 31, 23, 59, 59).getTime(), "1999-12-31 23:59:59"],
  ])("%s → %s", (t, text) => {
    expect(formatDateTime(t)).toBe(text);
  });

  it.each([0, 9e15])("gives the en dash for %s", (t) => {
    expect(formatDateTime(t)).toBe("–");
  });
});

describe("formatPercent", () => {
  it.each([
    [0.856, undefined, "86%"],
    [0, undefined, "0%"],
    [1, undefined, "100%"],
    [1.5, undefined, "150%"],
    [0.856, 1, "85.6%"],
    [0.5, 2, "50.00%"],
    [-0.25, undefined, "-25%"],
    [-0.001, undefined, "0%"],
  ])("%s with %s digits → %s", (fraction, digits, text) => {
    expect(formatPercent(fraction, digits)).toBe(text);
  });
});

describe("shortNodeName", () => {
  it.each([
    ["rabbit@node-1", "node-1"],
    ["rabbit@node-1@extra", "node-1@extra"],
    ["standalone", "standalone"],
    ["@host", "host"],
    ["", "–"],
    [null, "–"],
    [undefined, "–"],
  ])("%s → %s", (name, text) => {
    expect(shortNodeName(name)).toBe(text);
  });
});
