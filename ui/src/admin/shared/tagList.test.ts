import { describe, expect, it } from "vitest";
import { knownUserTags } from "./constants";
import { addTypedTag, tagChips, tagsDiffer, toggleTag } from "./tagList";

describe("tag lists", () => {
  it.each<[string[], string[]]>([
    [[], [...knownUserTags]],
    [["custom", "monitoring", "other"], [...knownUserTags, "custom", "other"]],
  ])("chips of %j keep the suggestions first", (value, chips) => {
    expect(tagChips(value, knownUserTags)).toEqual(chips);
  });

  it.each<[string[], string, string[]]>([
    [["a"], "b", ["a", "b"]],
    [["a", "b"], "a", ["b"]],
  ])("toggling %j with %j gives %j", (value, tag, next) => {
    expect(toggleTag(value, tag)).toEqual(next);
  });

  it.each<[string[], string, string[]]>([
    [["a"], " b ", ["a", "b"]],
    [["a"], "a", ["a"]],
    [["a"], "   ", ["a"]],
  ])("typing %j into %j gives %j", (value, text, next) => {
    expect(addTypedTag(value, text)).toEqual(next);
  });

  it("leaves the value itself when nothing is added", () => {
    const value = ["a"];
    expect(addTypedTag(value, "a")).toBe(value);
  });

  it.each<[string[], string[], boolean]>([
    [["a", "b"], ["a", "b"], false],
    [["a", "b"], ["b", "a"], true],
    [[], ["a"], true],
  ])("%j and %j differ: %s", (a, b, differ) => {
    expect(tagsDiffer(a, b)).toBe(differ);
  });
});
