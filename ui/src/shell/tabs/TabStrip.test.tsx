import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { stubResizeObserver } from "../../test/resizeObserver";
import { singleState } from "../panes/paneLayout";
import { openInPane, openToSide, usePaneLayoutStore } from "../panes/paneLayoutStore";
import { TabStrip } from "./TabStrip";
import { useTabsStore } from "./tabsStore";

const billing = { id: "c1", name: "Billing", summary: "http://billing:15672" };

/** Opens queue tabs named by the letters on Billing; the last one opened is active. */
function open(names: string): Record<string, string> {
  const ids: Record<string, string> = {};
  for (const name of names) ids[name] = useTabsStore.getState().open({ kind: "queue", connection: billing, vhost: "/", name });
  return ids;
}

const tabNamed = (name: string) => screen.getByRole("tab", { name: new RegExp(`^${name}`) });
const strip = () =>
  useTabsStore
    .getState()
    .tabs.map((tab) => tab.name)
    .join("");
const active = () => useTabsStore.getState().activeTabId;

describe("TabStrip", () => {
  beforeEach(() => {
    stubResizeObserver();
    useTabsStore.setState({ tabs: [], activeTabId: null });
    usePaneLayoutStore.setState(singleState, true);
  });

  it("shows nothing without tabs", () => {
    const { container } = render(<TabStrip />);
    expect(container).toBeEmptyDOMElement();
  });

  it("lists the tabs in strip order, the active one selected, each with its tooltip and close button", () => {
    const { A } = open("AB");
    useTabsStore.getState().activateTab(A);
    render(<TabStrip />);
    const list = screen.getByRole("tablist", { name: "Open tabs" });
    expect(within(list).getAllByRole("tab").map((tab) => tab.getAttribute("aria-selected"))).toEqual(["true", "false"]);
    expect(tabNamed("A")).toHaveAttribute("title", "A · vhost /\nBilling · http://billing:15672");
    expect(screen.getByRole("button", { name: "Close A on Billing" })).toHaveAttribute("title", "Close (middle-click)");
    expect(screen.getByRole("button", { name: "Split the editor" })).toHaveAttribute("title", "Split the editor: Single");
  });

  it("shows a tab on a click or on Enter and Space, and closes it with the middle button or its close button without activating it", async () => {
    const { A, B } = open("ABC");
    render(<TabStrip />);
    await userEvent.click(tabNamed("A"));
    expect(active()).toBe(A);
    fireEvent.keyDown(tabNamed("B"), { key: "Enter" });
    expect(active()).toBe(B);
    fireEvent.keyDown(tabNamed("A"), { key: " " });
    expect(active()).toBe(A);

    fireEvent.mouseDown(tabNamed("C"), { button: 1 });
    fireEvent(tabNamed("C"), new MouseEvent("auxclick", { bubbles: true, button: 1 }));
    expect(strip()).toBe("AB");
    await userEvent.click(screen.getByRole("button", { name: "Close B on Billing" }));
    expect(strip()).toBe("A");
    expect(active()).toBe(A);
  });

  it("marks the tabs the panes show with their pane, and shows the focused pane's tab", () => {
    const { A, B } = open("ABC");
    useTabsStore.getState().activateTab(A);
    act(() => {
      openToSide(A);
      openInPane(B, 1);
    });
    render(<TabStrip />);
    expect(within(tabNamed("A")).getByRole("img", { name: "In pane 1" })).toBeInTheDocument();
    expect(within(tabNamed("B")).getByRole("img", { name: "In pane 2, focused" })).toBeInTheDocument();
    expect(tabNamed("B")).toHaveAttribute("aria-selected", "true");
    expect(tabNamed("B").title.split("\n").at(-1)).toBe("In pane 2");
    expect(within(tabNamed("C")).queryByRole("img")).toBeNull();
  });

  it("offers closing, opening to the side and, in a split, each other pane in its menu", async () => {
    const { A } = open("A");
    render(<TabStrip />);
    fireEvent.contextMenu(tabNamed("A"));
    const items = () => screen.getAllByRole("menuitem").map((item) => [item.textContent, item.hasAttribute("data-disabled")]);
    expect(items()).toEqual([
      ["CloseCtrl W", false],
      ["Close others", true],
      ["Close all", false],
      ["Open to the sideCtrl \\", false],
    ]);
    await userEvent.click(screen.getByRole("menuitem", { name: "Open to the side" }));
    expect(usePaneLayoutStore.getState()).toMatchObject({ layout: "cols2", panes: [A, null] });

    act(() => void open("B"));
    fireEvent.contextMenu(tabNamed("B"));
    expect(items().slice(4)).toEqual([["Open in pane 1", false]]);
    await userEvent.keyboard("{Escape}");
    fireEvent.contextMenu(tabNamed("A"));
    expect(items().slice(4)).toEqual([["Open in pane 2", false]]);
  });

  it("says when all four panes are in use", async () => {
    const error = vi.spyOn(toast, "error");
    const ids = open("ABCDE");
    usePaneLayoutStore.setState({ layout: "grid", panes: [ids.A, ids.B, ids.C, ids.D], focused: 0, maximized: null });
    render(<TabStrip />);
    fireEvent.contextMenu(tabNamed("E"));
    await userEvent.click(screen.getByRole("menuitem", { name: "Open to the side" }));
    expect(error).toHaveBeenCalledExactlyOnceWith("All four panes are in use", {
      description: "Close a pane, or drop the tab onto one to replace it.",
    });
  });

  it("offers every open tab in a menu once the tabs overflow the strip", async () => {
    const { A } = open("AB");
    vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockReturnValue(802);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800);
    render(<TabStrip />);
    await userEvent.click(screen.getByRole("button", { name: "All open tabs" }));
    expect(screen.getByText("Open tabs")).toBeInTheDocument();
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["A · Billing", "B · Billing"]);
    await userEvent.click(screen.getByRole("menuitem", { name: "A · Billing" }));
    expect(active()).toBe(A);
    expect(screen.getByRole("tab", { name: /^B/ })).toHaveAttribute("aria-selected", "false");
  });

  it("keeps the menu back while the overflow is 1 px or less", () => {
    open("AB");
    vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockReturnValue(801);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800);
    render(<TabStrip />);
    expect(screen.queryByRole("button", { name: "All open tabs" })).toBeNull();
  });

  it("scrolls sideways on a plain wheel turn", () => {
    open("AB");
    render(<TabStrip />);
    const list = screen.getByRole("tablist");
    fireEvent.wheel(list, { deltaX: 0, deltaY: 120 });
    expect(list.scrollLeft).toBe(120);
    fireEvent.wheel(list, { deltaX: 30, deltaY: 120 });
    expect(list.scrollLeft).toBe(120);
  });
});
