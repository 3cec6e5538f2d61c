import { describe, expect, it } from "vitest";
import { limitFieldText, parseLimit, settableLimit } from "./limitText";

describe("parseLimit", () => {
  it.each<[string, number | null]>([
    ["-1", -1],
    ["0", 0],
    [" 25 ", 25],
    ["+3", 3],
    ["-2", null],
    ["1.5", null],
    ["", null],
    ["   ", null],
    ["1e3", null],
    ["abc", null],
    ["99999999999999999999", null],
  ])("%j reads as %s", (text, value) => {
    expect(parseLimit(text)).toBe(value);
  });
});

describe("settableLimit", () => {
  it.each<[string, number | undefined, number | null]>([
    ["5", 5, null],
    ["6", 5, 6],
    ["0", undefined, 0],
    ["-1", 0, -1],
    ["", 5, null],
    ["-2", undefined, null],
  ])("%j over %s can be set to %s", (text, stored, value) => {
    expect(settableLimit(text, stored)).toBe(value);
  });

  it("shows a stored value as its text and none as empty", () => {
    expect(limitFieldText(0)).toBe("0");
    expect(limitFieldText(undefined)).toBe("");
  });
});
