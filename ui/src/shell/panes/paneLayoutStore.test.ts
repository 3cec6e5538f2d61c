import { beforeEach, describe, expect, it } from "vitest";
import { useTabsStore } from "../tabs/tabsStore";
import { singleState } from "./paneLayout";
import {
  closePane,
  focusPane,
  openInPane,
  openToSide,
  setLayout,
  showTab,
  toggleMaximize,
  usePaneLayoutStore,
} from "./paneLayoutStore";

/** Opens queue tabs named by the letters, in strip order; the last one opened is active. */
function open(names: string): Record<string, string> {
  const ids: Record<string, string> = {};
  for (const name of names) ids[name] = useTabsStore.getState().open({ kind: "queue", vhost: "/", name });
  return ids;
}

const layout = () => usePaneLayoutStore.getState();
const active = () => useTabsStore.getState().activeTabId;
const tabs = useTabsStore.getState;

describe("paneLayoutStore", () => {
  beforeEach(() => {
    useTabsStore.setState({ tabs: [], activeTabId: null });
    usePaneLayoutStore.setState(singleState, true);
  });

  it("splits around the active tab and goes back to single with the focused pane's tab active", () => {
    const { A, B } = open("AB");
    tabs().activateTab(A);
    setLayout("cols2");
    expect(layout()).toMatchObject({ layout: "cols2", panes: [A, null], focused: 0 });
    openInPane(B, 1);
    expect(layout()).toMatchObject({ panes: [A, B], focused: 1 });
    expect(active()).toBe(B);
    focusPane(0);
    expect(active()).toBe(A);
    focusPane(1);
    setLayout("single");
    expect(layout()).toEqual(singleState);
    expect(active()).toBe(B);
  });

  it("shows a tab activated anywhere in the focused pane, or focuses the pane that shows it", () => {
    const { A, C } = open("ABC");
    tabs().activateTab(A);
    setLayout("cols2");
    focusPane(1);
    tabs().activateTab(C);
    expect(layout()).toMatchObject({ panes: [A, C], focused: 1 });
    showTab(A);
    expect(layout()).toMatchObject({ panes: [A, C], focused: 0 });
    expect(active()).toBe(A);
    // A new tab opens in the focused pane.
    const D = tabs().open({ kind: "queue", vhost: "/", name: "D" });
    expect(layout()).toMatchObject({ panes: [D, C], focused: 0 });
  });

  it("opens the active tab to the side with an empty focused pane, and refuses a fifth pane", () => {
    const { A, B, C, D, E } = open("ABCDE");
    tabs().activateTab(A);
    expect(openToSide(A)).toBe(true);
    expect(layout()).toMatchObject({ layout: "cols2", panes: [A, null], focused: 1 });
    expect(active()).toBe(A);
    for (const id of [B, C, D]) expect(openToSide(id)).toBe(true);
    expect(layout()).toMatchObject({ layout: "grid", panes: [A, B, C, D], focused: 3 });
    const before = layout();
    expect(openToSide(E)).toBe(false);
    expect(layout()).toBe(before);
    expect(active()).toBe(D);
  });

  it("opens another tab to the side of the active one in pane 2, and activates it", () => {
    const { A, B } = open("AB");
    tabs().activateTab(A);
    expect(openToSide(B)).toBe(true);
    expect(layout()).toMatchObject({ layout: "cols2", panes: [A, B], focused: 1 });
    expect(active()).toBe(B);
  });

  it("goes back to the single layout when pane 2 of two closes, with pane 1's tab active", () => {
    const { A, B } = open("AB");
    tabs().activateTab(A);
    openToSide(B);
    closePane(1);
    expect(layout()).toEqual(singleState);
    expect(active()).toBe(A);
  });

  it("keeps the tab of the pane that becomes focused active when a pane of three closes", () => {
    const { A, B, C } = open("ABC");
    tabs().activateTab(A);
    setLayout("cols3");
    openInPane(B, 1);
    openInPane(C, 2);
    closePane(0);
    expect(layout()).toMatchObject({ layout: "cols2", panes: [B, C], focused: 1 });
    expect(active()).toBe(C);
  });

  it("returns to the single layout when the last open tab closes, and only empties a pane when another tab is left", () => {
    const { A, B } = open("AB");
    tabs().activateTab(A);
    openToSide(B);
    tabs().closeTab(B);
    expect(layout()).toMatchObject({ layout: "cols2", panes: [A, null], focused: 0 });
    expect(active()).toBe(A);
    tabs().closeTab(A);
    expect(layout()).toEqual(singleState);
  });

  it("maximizes a pane, hands the maximized place to a pane focused by a click on its tab, and restores the split", () => {
    const { A, B } = open("AB");
    tabs().activateTab(A);
    openToSide(B);
    toggleMaximize(0);
    expect(layout()).toMatchObject({ focused: 0, maximized: 0 });
    expect(active()).toBe(A);
    showTab(B);
    expect(layout()).toMatchObject({ focused: 1, maximized: 1 });
    toggleMaximize(1);
    expect(layout()).toMatchObject({ focused: 1, maximized: null });
    toggleMaximize(0);
    setLayout("cols3");
    expect(layout()).toMatchObject({ layout: "cols3", panes: [A, B, null], maximized: null });
  });

  it("leaves the single layout alone when a tab is shown or a pane focused", () => {
    const { A } = open("AB");
    showTab(A);
    focusPane(1);
    toggleMaximize(0);
    expect(layout()).toEqual(singleState);
    expect(active()).toBe(A);
  });
});
