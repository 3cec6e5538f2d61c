import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it } from "vitest";
import { stubResizeObserver } from "../../test/resizeObserver";
import { useTabsStore } from "../tabs/tabsStore";
import { LayoutPicker } from "./LayoutPicker";
import { singleState } from "./paneLayout";
import { usePaneLayoutStore } from "./paneLayoutStore";

describe("LayoutPicker", () => {
  beforeEach(() => {
    stubResizeObserver();
    useTabsStore.setState({ tabs: [], activeTabId: null });
    usePaneLayoutStore.setState(singleState, true);
  });

  it("offers the four layouts with their keys, and splits the editor with the one chosen", async () => {
    const active = useTabsStore.getState().open({ kind: "queues" });
    render(<LayoutPicker />);
    const button = screen.getByRole("button", { name: "Split the editor" });
    expect(button).toHaveAttribute("title", "Split the editor: Single");
    await userEvent.click(button);

    expect(screen.getByRole("heading", { name: "Split the editor" })).toBeInTheDocument();
    const choices = screen.getAllByRole("radio");
    expect(choices.map((choice) => [choice.textContent, choice.getAttribute("aria-checked")])).toEqual([
      ["SingleCtrl Alt 1", "true"],
      ["2 columnsCtrl Alt 2", "false"],
      ["3 columnsCtrl Alt 3", "false"],
      ["Grid 2 × 2Ctrl Alt 4", "false"],
    ]);
    expect(screen.getByRole("radiogroup", { name: "Layout" })).toBeInTheDocument();
    expect(screen.getByText(/^Up to four panes\. The tab you click opens in the focused pane/)).toBeInTheDocument();

    // Arrow keys move between the choices; Enter takes one.
    choices[0].focus();
    await userEvent.keyboard("{ArrowLeft}{Enter}");
    expect(usePaneLayoutStore.getState()).toMatchObject({ layout: "grid", panes: [active, null, null, null] });
    expect(screen.queryByRole("radiogroup")).toBeNull();
    expect(button).toHaveAttribute("title", "Split the editor: Grid 2 × 2");
    expect(button.querySelector("svg")).toHaveClass("text-accent-text");
  });
});
