import { act, fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { stubResizeObserver } from "../../test/resizeObserver";
import { treeScrollerAttribute, useTreeWindow } from "./useTreeWindow";

let renders = 0;

function Tree({ count }: { count: number }) {
  const list = useRef<HTMLUListElement>(null);
  const { start, end, padTop, padBottom } = useTreeWindow(list, count);
  renders += 1;
  return (
    <div {...{ [treeScrollerAttribute]: "" }} data-testid="scroller">
      <p>Above the list</p>
      <ul ref={list} data-window={`${start}-${end}`} style={{ paddingTop: padTop, paddingBottom: padBottom }} />
    </div>
  );
}

beforeEach(() => {
  stubResizeObserver();
  renders = 0;
});

/** Lays the list out `passed` px above the scroller's top edge, as a scroll of the scroller would. */
function scrollListBy(passed: number) {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const top = this.tagName === "UL" ? 100 - passed : 100;
    return { top, bottom: top, height: 0, left: 0, right: 0, width: 0, x: 0, y: 0, toJSON() {} };
  });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(480);
  act(() => {
    fireEvent.scroll(document.querySelector("[data-tree-scroller]")!);
  });
}

const windowOf = () => document.querySelector("ul")!.dataset.window;

describe("useTreeWindow", () => {
  it.each([
    [100, "0-100"],
    [101, "0-46"],
  ])("windows a list of %i items as %s before any scroll", (count, expected) => {
    render(<Tree count={count} />);
    expect(windowOf()).toBe(expected);
  });

  it.each([
    ["the list still below the top", -300, "0-32"],
    ["scrolled past 100 items", 2_400, "88-132"],
    ["within an item: rounded down to whole items", 2_423, "88-132"],
    ["past the end: clamped to the list", 99_999, "988-1000"],
  ])("follows the scroller with %s", (_, passed, expected) => {
    render(<Tree count={1_000} />);
    scrollListBy(passed);
    expect(windowOf()).toBe(expected);
  });

  it("renders nothing new for a scroll within one item", () => {
    render(<Tree count={1_000} />);
    scrollListBy(2_400);
    const before = renders;
    scrollListBy(2_410);
    scrollListBy(2_423);
    expect(renders).toBe(before);
  });
});
