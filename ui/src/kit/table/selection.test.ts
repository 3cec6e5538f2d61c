import { describe, expect, it } from "vitest";
import { choose, currentIndex, navigationTarget, type ChooseModifiers, type SelectionState } from "./selection";

const keys = ["a", "b", "c", "d", "e"];
const state = (selected: string[], anchor: string | null): SelectionState => ({ selected: new Set(selected), anchor });

describe("choose", () => {
  it.each<[string, SelectionState, string, ChooseModifiers, boolean, string[], string | null]>([
    ["a plain choice selects the key alone", state(["a", "b"], "a"), "d", {}, true, ["d"], "d"],
    ["Ctrl adds a key and makes it the anchor", state(["a"], "a"), "c", { toggle: true }, true, ["a", "c"], "c"],
    ["Ctrl on the only selected key leaves nothing", state(["b"], "b"), "b", { toggle: true }, true, [], "b"],
    ["Shift selects from the anchor down, anchor stays", state(["b"], "b"), "d", { shift: true }, true, ["b", "c", "d"], "b"],
    ["Shift selects from the anchor up", state(["d"], "d"), "b", { shift: true }, true, ["b", "c", "d"], "d"],
    ["Shift replaces a Ctrl selection with the range", state(["a", "e"], "e"), "c", { shift: true }, true, ["c", "d", "e"], "e"],
    ["Shift without an anchor selects only the key", state([], null), "c", { shift: true }, true, ["c"], "c"],
    ["Shift from an anchor no longer shown selects only the key", state(["x"], "x"), "c", { shift: true }, true, ["c"], "c"],
    ["without multi Ctrl selects the key alone", state(["a"], "a"), "c", { toggle: true }, false, ["c"], "c"],
    ["without multi Shift selects the key alone", state(["a"], "a"), "c", { shift: true }, false, ["c"], "c"],
  ])("%s", (_, before, key, modifiers, multi, selected, anchor) => {
    const after = choose(before, key, modifiers, keys, multi);
    expect([...after.selected].sort()).toEqual(selected);
    expect(after.anchor).toBe(anchor);
  });

  it("leaves the given selection untouched", () => {
    const before = state(["a"], "a");
    choose(before, "b", { toggle: true }, keys, true);
    expect([...before.selected]).toEqual(["a"]);
  });
});

describe("currentIndex", () => {
  it.each<[string, SelectionState, number]>([
    ["the anchor's row", state(["a", "d"], "d"), 3],
    ["the first selected key's row without an anchor", state(["c", "a"], null), 2],
    ["the first selected key that is shown when the anchor is gone", state(["x", "b"], "y"), 1],
    ["none without a selection", state([], null), -1],
  ])("%s", (_, selection, expected) => {
    expect(currentIndex(selection, keys)).toBe(expected);
  });
});

describe("navigationTarget", () => {
  it.each<[string, number, number, number | null]>([
    ["ArrowDown", 3, 50, 4],
    ["ArrowDown", 49, 50, 49],
    ["ArrowDown", -1, 50, 0],
    ["ArrowUp", 3, 50, 2],
    ["ArrowUp", 0, 50, 0],
    ["ArrowUp", -1, 50, 0],
    ["PageDown", 10, 50, 30],
    ["PageDown", 40, 50, 49],
    ["PageDown", 49, 50, 49],
    ["PageDown", -1, 50, 0],
    ["PageUp", 30, 50, 10],
    ["PageUp", 5, 50, 0],
    ["Home", 30, 50, 0],
    ["End", 3, 50, 49],
    ["End", -1, 1, 0],
    ["Enter", 3, 50, null],
    ["a", 3, 50, null],
  ])("%s from %i of %i rows → %s", (key, current, count, expected) => {
    expect(navigationTarget(key, current, count)).toBe(expected);
  });
});
