import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { stubPointerEvent } from "../../test/pointerEvents";
import { stubResizeObserver } from "../../test/resizeObserver";
import { useConnectionsStore, type UiSession } from "../../data/connectionsStore";
import { registerTabViews, type TabViewProps } from "../tabs/tabViews";
import { useTabsStore } from "../tabs/tabsStore";
import { useTabVisibility } from "../tabs/useTabVisibility";
import { singleState } from "./paneLayout";
import { openInPane, setLayout, toggleMaximize, usePaneLayoutStore } from "./paneLayoutStore";
import { WorkspaceGrid } from "./WorkspaceGrid";

// A view that counts its mounts and shows what it is told and what the hook says.
const mounts: Record<string, number> = {};
function ProbeView({ tab, shown, active }: TabViewProps) {
  const visibility = useTabVisibility();
  useEffect(() => {
    mounts[tab.name ?? ""] = (mounts[tab.name ?? ""] ?? 0) + 1;
  }, [tab.name]);
  return (
    <div data-testid={`view-${tab.name}`}>
      {`${shown ? "shown" : "hidden"} ${active ? "active" : "inactive"} / hook ${visibility.shown ? "shown" : "hidden"} ${visibility.active ? "active" : "inactive"}`}
    </div>
  );
}
registerTabViews({ queue: async () => ({ default: ProbeView }) });

/** Opens queue tabs named by the letters, each with the probe view; the last one opened is active. */
function open(names: string): Record<string, string> {
  const ids: Record<string, string> = {};
  act(() => {
    for (const name of names) ids[name] = useTabsStore.getState().open({ kind: "queue", name });
  });
  return ids;
}

const view = (name: string) => screen.getByTestId(`view-${name}`);
const containerOf = (name: string) => view(name).closest<HTMLElement>("[data-slot=tab-container]")!;
/** Each drawn pane's number and title. */
const headers = () =>
  [...document.querySelectorAll("[data-slot=pane-header]")].map(
    (header) => `${header.querySelector("[data-slot=pane-number]")?.textContent}${header.querySelector("span[title]")?.getAttribute("title")}`,
  );
/** The drop zone the pointer is over, as a selector; null for none. */
let over: string | null = null;
const initialConnections = useConnectionsStore.getState();

const session = { connectionId: "c1", sessionId: "s1" } as UiSession;

describe("WorkspaceGrid", () => {
  beforeEach(() => {
    stubResizeObserver();
    stubPointerEvent();
    for (const name of Object.keys(mounts)) delete mounts[name];
    useConnectionsStore.setState(initialConnections, true);
    useTabsStore.setState({ tabs: [], activeTabId: null });
    usePaneLayoutStore.setState(singleState, true);
    over = null;
    Object.defineProperty(document, "elementFromPoint", {
      configurable: true,
      value: () => (over === null ? null : document.querySelector(over)),
    });
  });
  afterEach(() => {
    delete (document as { elementFromPoint?: unknown }).elementFromPoint;
  });

  it("welcomes while there is no session and no tab, and gives hints once a session is open without tabs", () => {
    render(<WorkspaceGrid />);
    expect(document.querySelector("[data-slot=welcome-screen]")).not.toBeNull();
    act(() => useConnectionsStore.setState({ sessions: { c1: session } }));
    expect(document.querySelector("[data-slot=welcome-screen]")).toBeNull();
    expect(screen.getByText("Go to a queue, exchange or action")).toBeInTheDocument();
    expect(screen.getByText("click it in the Explorer")).toBeInTheDocument();
    expect(screen.queryByRole("tablist")).toBeNull();
  });

  it("keeps hidden tabs mounted, told they are not shown, and mounts each view once across moves", async () => {
    const { A } = open("AB");
    render(<WorkspaceGrid />);
    expect(await screen.findByText("shown active / hook shown active")).toBe(view("B"));
    expect(await screen.findByText("hidden inactive / hook hidden inactive")).toBe(view("A"));
    expect(containerOf("A")).toHaveAttribute("inert");
    expect(containerOf("B")).not.toHaveAttribute("inert");

    act(() => setLayout("cols2"));
    act(() => openInPane(A, 1));
    expect(view("A")).toHaveTextContent("shown active");
    expect(view("B")).toHaveTextContent("shown inactive");
    act(() => toggleMaximize(1));
    expect(view("B")).toHaveTextContent("hidden inactive");
    act(() => setLayout("single"));
    expect(view("A")).toHaveTextContent("shown active");
    expect(mounts).toEqual({ A: 1, B: 1 });
  });

  it("draws a header per pane and an empty pane that offers the tabs no pane shows", async () => {
    const { A, B } = open("ABC");
    act(() => useTabsStore.getState().activateTab(A));
    act(() => setLayout("grid"));
    render(<WorkspaceGrid />);
    expect(headers()).toEqual(["1A", "2Empty", "3Empty", "4Empty"]);
    expect(screen.getByText("Nothing in pane 2 yet")).toBeInTheDocument();
    expect(screen.getAllByText("Drag a tab here, or click this pane and then a tab.")).toHaveLength(3);

    const pane3 = document.querySelector<HTMLElement>("[data-slot=empty-pane][data-pane='2']")!;
    expect(within(pane3).getAllByRole("button").map((row) => row.textContent)).toEqual(["BWorkspace", "CWorkspace"]);
    fireEvent.pointerDown(pane3);
    expect(within(pane3).getByText("Click a tab above and it opens here, or drag one in.")).toBeInTheDocument();
    await userEvent.click(within(pane3).getByRole("button", { name: /^B/ }));
    expect(usePaneLayoutStore.getState().panes).toEqual([A, null, B, null]);
    expect(headers()).toEqual(["1A", "2Empty", "3B", "4Empty"]);
    expect(view("B")).toHaveTextContent("shown active");
  });

  it("offers at most five tabs in an empty pane, in strip order", () => {
    const { A } = open("ABCDEFG");
    act(() => useTabsStore.getState().activateTab(A));
    act(() => setLayout("cols2"));
    render(<WorkspaceGrid />);
    const pane2 = document.querySelector<HTMLElement>("[data-slot=empty-pane][data-pane='1']")!;
    expect(within(pane2).getByText("Open here")).toBeInTheDocument();
    expect(within(pane2).getAllByRole("button").map((row) => row.textContent)).toEqual(
      ["B", "C", "D", "E", "F"].map((name) => `${name}Workspace`),
    );
  });

  it("focuses a pane from a press in its view, and maximizes and closes panes from their headers", async () => {
    const { A, B } = open("AB");
    act(() => useTabsStore.getState().activateTab(A));
    act(() => setLayout("cols2"));
    act(() => openInPane(B, 1));
    render(<WorkspaceGrid />);
    fireEvent.pointerDown(view("A"));
    expect(usePaneLayoutStore.getState().focused).toBe(0);
    expect(useTabsStore.getState().activeTabId).toBe(A);

    await userEvent.click(screen.getByRole("button", { name: "Maximize pane 2" }));
    expect(headers()).toEqual(["2B"]);
    expect(screen.getByRole("button", { name: "Restore the split" })).toHaveAttribute("title", "Back to the split");
    await userEvent.click(screen.getByRole("button", { name: "Restore the split" }));
    await userEvent.click(screen.getByRole("button", { name: "Close pane 2" }));
    expect(usePaneLayoutStore.getState()).toEqual(singleState);
    expect(useTabsStore.getState().activeTabId).toBe(A);
  });

  it("drops a tab dragged from the strip onto a pane, showing drop zones and the ghost on the way", () => {
    const { A, B } = open("AB");
    act(() => useTabsStore.getState().activateTab(A));
    act(() => setLayout("cols2"));
    render(<WorkspaceGrid />);

    const tabB = screen.getByRole("tab", { name: /^B/ });
    fireEvent.pointerDown(tabB, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(window, { clientX: 20, clientY: 10 });
    expect(document.querySelectorAll("[data-drop-pane]")).toHaveLength(2);
    expect(document.querySelector("[data-slot=drag-ghost]")).toHaveTextContent("B");
    over = "[data-drop-pane='1']";
    fireEvent.pointerMove(window, { clientX: 600, clientY: 300 });
    expect(document.querySelector(over)).toHaveClass("ring-2");
    fireEvent.pointerUp(window, { clientX: 600, clientY: 300 });

    expect(document.querySelector("[data-drop-pane]")).toBeNull();
    expect(document.querySelector("[data-slot=drag-ghost]")).toBeNull();
    expect(usePaneLayoutStore.getState().panes).toEqual([A, B]);
    expect(headers()).toEqual(["1A", "2B"]);
  });

  it("offers the right half of a single pane while a tab is dragged", () => {
    open("AB");
    render(<WorkspaceGrid />);
    fireEvent.pointerDown(screen.getByRole("tab", { name: /^A/ }), { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(window, { clientX: 10, clientY: 16 });
    expect(document.querySelector("[data-drop-side]")).toHaveTextContent("Drop to open side by side");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(document.querySelector("[data-drop-side]")).toBeNull();
  });
});
