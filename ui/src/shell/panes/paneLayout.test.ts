import { describe, expect, it } from "vitest";
import {
  applyLayout,
  focusedTab,
  layoutFor,
  openToSideIn,
  pruneLayout,
  putInPane,
  removePane,
  showInLayout,
  shownPanes,
  singleState,
  type PaneLayoutId,
  type PaneLayoutState,
} from "./paneLayout";

/** A split state; "-" is an empty pane. */
function split(layout: PaneLayoutId, panes: string, focused = 0, maximized: number | null = null): PaneLayoutState {
  return { layout, panes: [...panes].map((id) => (id === "-" ? null : id)), focused, maximized };
}

describe("layoutFor", () => {
  it.each([
    [-1, "single"],
    [0, "single"],
    [1, "single"],
    [2, "cols2"],
    [3, "cols3"],
    [4, "grid"],
    [7, "grid"],
  ])("gives %i panes the layout %s", (count, layout) => {
    expect(layoutFor(count)).toBe(layout);
  });
});

describe("applyLayout", () => {
  it.each<[string, PaneLayoutState, PaneLayoutId, PaneLayoutState]>([
    ["puts the active tab in the first pane, from the single layout", singleState, "cols3", split("cols3", "A--")],
    ["keeps the panes that fit and the focus within them", split("grid", "ABCD", 3), "cols2", split("cols2", "AB", 1)],
    ["pads with empty panes", split("cols2", "AB", 1), "grid", split("grid", "AB--", 1)],
    ["keeps the first three panes of a maximized grid and clears the maximized pane", split("grid", "ABCD", 1, 1), "cols3", split("cols3", "ABC", 1)],
    ["goes back to the single state", split("grid", "ABCD", 2, 2), "single", singleState],
  ])("%s", (_case, before, layout, after) => {
    expect(applyLayout(before, layout, "A")).toEqual(after);
  });

  it("starts a split with an empty first pane when no tab is active", () => {
    expect(applyLayout(singleState, "cols2", null)).toEqual(split("cols2", "--"));
  });
});

describe("showInLayout", () => {
  it.each<[string, PaneLayoutState, string, PaneLayoutState]>([
    ["replaces the focused pane's tab", split("cols2", "AB", 1), "C", split("cols2", "AC", 1)],
    ["fills an empty focused pane", split("cols2", "A-", 1), "C", split("cols2", "AC", 1)],
    ["focuses the pane that already shows the tab instead of copying it", split("cols3", "ABC", 0), "C", split("cols3", "ABC", 2)],
    ["hands the maximized place to the pane it focuses", split("grid", "ABCD", 0, 0), "D", split("grid", "ABCD", 3, 3)],
  ])("%s", (_case, before, tab, after) => {
    expect(showInLayout(before, tab)).toEqual(after);
  });

  it.each<[string, PaneLayoutState]>([
    ["in the single layout", singleState],
    ["when the focused pane shows the tab", split("cols2", "AB", 1)],
  ])("changes nothing %s", (_case, before) => {
    expect(showInLayout(before, "B")).toBe(before);
  });
});

describe("putInPane", () => {
  it.each<[string, PaneLayoutState, string, number, PaneLayoutState]>([
    ["empties the pane that showed the tab", split("cols2", "A-", 1), "A", 1, split("cols2", "-A", 1)],
    ["replaces what the pane showed, focuses it and clears the maximized pane", split("grid", "ABCD", 0, 0), "A", 2, split("grid", "-BAD", 2)],
    ["splits the single layout first", singleState, "B", 1, split("cols2", "AB", 1)],
    ["leaves a pane index outside the list at the split", singleState, "B", 2, split("cols2", "A-", 0)],
    ["moves the active tab out of the first pane", singleState, "A", 1, split("cols2", "-A", 1)],
  ])("%s", (_case, before, tab, pane, after) => {
    expect(putInPane(before, tab, pane, "A")).toEqual(after);
  });
});

describe("openToSideIn", () => {
  it.each<[string, PaneLayoutState, string, PaneLayoutState]>([
    ["opens an empty focused pane beside the active tab", singleState, "A", split("cols2", "A-", 1)],
    ["puts another tab beside the active one", singleState, "B", split("cols2", "AB", 1)],
    ["takes the first empty pane", split("cols3", "A-C", 0), "D", split("cols3", "ADC", 1)],
    ["adds a column when no pane is empty", split("cols2", "AB", 0), "C", split("cols3", "ABC", 2)],
    ["goes from three columns to the grid", split("cols3", "ABC", 0), "D", split("grid", "ABCD", 3)],
    ["moves a shown tab into the new pane", split("cols2", "AB", 0), "A", split("cols3", "-BA", 2)],
  ])("%s", (_case, before, tab, after) => {
    expect(openToSideIn(before, tab, "A")).toEqual(after);
  });

  it("has no result when all four panes are in use", () => {
    expect(openToSideIn(split("grid", "ABCD", 1), "E", "B")).toBeNull();
  });
});

describe("removePane", () => {
  it.each<[string, PaneLayoutState, number, PaneLayoutState]>([
    ["keeps the focus on the same pane when a pane before it goes", split("cols3", "ABC", 2), 0, split("cols2", "BC", 1)],
    ["keeps the focus when a pane after it goes", split("cols3", "ABC", 0), 2, split("cols2", "AB", 0)],
    ["keeps the focus within the panes when the focused last pane goes", split("cols3", "ABC", 2), 2, split("cols2", "AB", 1)],
    ["goes from the grid to three columns and clears the maximized pane", split("grid", "ABCD", 3, 3), 1, split("cols3", "ACD", 2)],
    ["gives the single layout when one pane is left", split("cols2", "AB", 1), 1, singleState],
  ])("%s", (_case, before, pane, after) => {
    expect(removePane(before, pane)).toEqual(after);
  });

  it.each<[string, PaneLayoutState, number]>([
    ["in the single layout", singleState, 0],
    ["for a pane that doesn't exist", split("cols2", "AB", 0), 2],
  ])("changes nothing %s", (_case, before, pane) => {
    expect(removePane(before, pane)).toBe(before);
  });
});

describe("pruneLayout", () => {
  it.each<[string, PaneLayoutState, string[], PaneLayoutState]>([
    ["empties the pane of a closed tab", split("cols2", "AB", 1), ["A"], split("cols2", "A-", 1)],
    ["gives the single layout when the last tab closed", split("cols2", "A-", 0), [], singleState],
    ["keeps empty panes while other tabs are open", split("cols2", "AB", 0), ["C"], split("cols2", "--", 0)],
  ])("%s", (_case, before, open, after) => {
    expect(pruneLayout(before, open)).toEqual(after);
  });

  it.each<[string, PaneLayoutState, string[]]>([
    ["when every pane shows an open tab or nothing", split("cols3", "A-C", 0), ["A", "B", "C"]],
    ["when every pane is empty, even without tabs", split("cols2", "--", 0), []],
    ["in the single layout", singleState, []],
  ])("changes nothing %s", (_case, before, open) => {
    expect(pruneLayout(before, open)).toBe(before);
  });
});

describe("focusedTab and shownPanes", () => {
  it.each<[PaneLayoutState, string | null, number[]]>([
    [singleState, null, []],
    [split("cols2", "A-", 1), null, [0, 1]],
    [split("cols3", "ABC", 1), "B", [0, 1, 2]],
    [split("grid", "ABCD", 2, 2), "C", [2]],
  ])("%j focuses %s and shows panes %j", (state, tab, panes) => {
    expect(focusedTab(state)).toBe(tab);
    expect(shownPanes(state)).toEqual(panes);
  });
});
