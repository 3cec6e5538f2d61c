import { describe, expect, it } from "vitest";
import { revealInStrip } from "./revealInStrip";

function box(element: HTMLElement, left: number, right: number) {
  element.getBoundingClientRect = () => ({ left, right, top: 0, bottom: 36, width: right - left, height: 36, x: left, y: 0, toJSON() {} });
}

describe("revealInStrip", () => {
  it.each([
    { case: "a tab cut off at the right", tab: [350, 450], scrolled: 250 },
    { case: "a tab cut off at the left", tab: [-50, 50], scrolled: 50 },
    { case: "a tab in view", tab: [20, 120], scrolled: 100 },
    { case: "a tab wider than the strip, from its left edge", tab: [400, 800], scrolled: 500 },
  ])("scrolls just far enough for $case", ({ tab, scrolled }) => {
    document.body.innerHTML = '<main data-slot="workspace" style="overflow-x: auto"><div id="list" style="overflow-x: auto"><div id="tab"></div></div></main>';
    const list = document.getElementById("list")!;
    const element = document.getElementById("tab")!;
    list.scrollLeft = 100;
    box(list, 0, 300);
    box(element, tab[0], tab[1]);
    revealInStrip(element);
    expect(list.scrollLeft).toBe(scrolled);
  });

  it("never scrolls the workspace itself", () => {
    document.body.innerHTML = '<main data-slot="workspace" style="overflow-x: auto"><div id="tab"></div></main>';
    const workspace = document.querySelector<HTMLElement>("main")!;
    workspace.scrollLeft = 10;
    box(workspace, 0, 300);
    box(document.getElementById("tab")!, 350, 450);
    revealInStrip(document.getElementById("tab")!);
    expect(workspace.scrollLeft).toBe(10);
  });
});
