import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Inspector } from "../../kit/inspector";
import { TooltipProvider } from "../../kit/menus";
import { useThemeStore } from "../themeStore";
import { useUiStore } from "../uiStore";
import { AppFrame } from "./AppFrame";
import { SideStripe } from "./SideStripe";
import { Toolbar } from "./Toolbar";
import { stubPointerCapture } from "../../test/pointerCapture";

const initialUi = useUiStore.getState();

function resizeWindow(width: number) {
  act(() => {
    vi.stubGlobal("innerWidth", width);
    window.dispatchEvent(new Event("resize"));
  });
}

function renderFrame(workspace = <p>workspace</p>) {
  render(
    <TooltipProvider>
      <AppFrame toolbar={<Toolbar />} stripe={<SideStripe />} sidePanel={<p>panel content</p>} statusBar={<footer />}>
        {workspace}
      </AppFrame>
    </TooltipProvider>,
  );
}

const panel = () => screen.getByRole("complementary", { hidden: true });
const resizer = () => screen.getByRole("separator", { name: "Resize side panel" });

const capturingResizer = () => stubPointerCapture(resizer());

describe("AppFrame", () => {
  beforeEach(() => {
    useUiStore.setState(initialUi, true);
    vi.stubGlobal("innerWidth", 1280);
  });
  afterEach(() => document.documentElement.removeAttribute("data-theme"));

  it("shows the stored width clamped to the window, without changing what is stored", () => {
    useUiStore.setState({ sidebarWidth: 700 });
    resizeWindow(1000);
    renderFrame();
    expect(panel()).toHaveStyle({ width: "600px" });
    expect(resizer()).toHaveAttribute("aria-valuenow", "600");
    resizeWindow(1400);
    expect(panel()).toHaveStyle({ width: "700px" });
    expect(useUiStore.getState().sidebarWidth).toBe(700);
  });

  it.each([
    { window: 959, floating: true },
    { window: 960, floating: false },
  ])("floats the side panel over the workspace in a window $window px wide: $floating", ({ window, floating }) => {
    resizeWindow(window);
    renderFrame();
    expect(panel().classList.contains("absolute")).toBe(floating);
  });

  it.each([
    { start: 300, key: "ArrowRight", width: 316 },
    { start: 300, key: "ArrowLeft", width: 284 },
    { start: 180, key: "ArrowLeft", width: 180 },
    { start: 768, key: "ArrowRight", width: 720 },
    { start: 300, key: "ArrowUp", width: 300 },
  ])("$key on the resizer at $start gives $width", ({ start, key, width }) => {
    useUiStore.setState({ sidebarWidth: start });
    renderFrame();
    const event = fireEvent.keyDown(resizer(), { key });
    expect(useUiStore.getState().sidebarWidth).toBe(width);
    expect(event).toBe(key === "ArrowUp");
  });

  it("resets to 300 on a double-click, whatever the stored width", async () => {
    useUiStore.setState({ sidebarWidth: 5000 });
    renderFrame();
    await userEvent.setup().dblClick(capturingResizer());
    expect(useUiStore.getState().sidebarWidth).toBe(300);
  });

  it("follows a drag with the primary button, clamped, and gives selection and cursor back on release", () => {
    renderFrame();
    const separator = capturingResizer();

    fireEvent.pointerDown(separator, { button: 2, pointerId: 1, clientX: 300 });
    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 400 });
    expect(useUiStore.getState().sidebarWidth).toBe(300);

    fireEvent.pointerDown(separator, { button: 0, pointerId: 1, clientX: 300 });
    expect(document.body.style.userSelect).toBe("none");
    expect(document.body.style.cursor).toBe("col-resize");
    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 350 });
    expect(useUiStore.getState().sidebarWidth).toBe(350);
    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 2000 });
    expect(useUiStore.getState().sidebarWidth).toBe(720);
    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 0 });
    expect(useUiStore.getState().sidebarWidth).toBe(180);
    fireEvent.pointerUp(separator, { pointerId: 1, clientX: 0 });
    expect(document.body.style.userSelect).toBe("");
    expect(document.body.style.cursor).toBe("");

    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 600 });
    expect(useUiStore.getState().sidebarWidth).toBe(180);
  });

  it("gives the inspectors in the workspace the stored width, and stores the widths the user chooses", async () => {
    useUiStore.setState({ inspectorWidth: 700 });
    renderFrame(<Inspector title="orders" label="Queue details" />);
    const inspector = screen.getByRole("complementary", { name: "Queue details" });
    const separator = screen.getByRole("separator", { name: "Resize row panel" });
    expect(inspector).toHaveStyle({ width: "700px" });

    fireEvent.keyDown(separator, { key: "ArrowLeft" });
    expect(useUiStore.getState().inspectorWidth).toBe(640);
    expect(inspector).toHaveStyle({ width: "640px" });
    fireEvent.keyDown(separator, { key: "ArrowRight" });
    expect(useUiStore.getState().inspectorWidth).toBe(624);

    separator.setPointerCapture = vi.fn();
    separator.hasPointerCapture = () => true;
    separator.releasePointerCapture = vi.fn();
    await userEvent.setup().dblClick(separator);
    expect(useUiStore.getState().inspectorWidth).toBe(380);
    expect(inspector).toHaveStyle({ width: "380px" });
    expect(JSON.parse(localStorage.getItem("velmora-ui") ?? "null")).toMatchObject({ state: { inspectorWidth: 380 }, version: 1 });
  });

  it("toggles the side panels from the stripe", async () => {
    renderFrame();
    const user = userEvent.setup();
    const explorer = screen.getByRole("button", { name: "Explorer" });
    const problems = screen.getByRole("button", { name: "Problems" });
    expect(explorer).toHaveAttribute("aria-pressed", "true");
    await user.click(explorer);
    expect(useUiStore.getState().sidePanel).toBeNull();
    expect(panel()).not.toBeVisible();
    await user.click(problems);
    expect(useUiStore.getState().sidePanel).toBe("problems");
    expect(problems).toHaveAttribute("aria-pressed", "true");
    expect(explorer).toHaveAttribute("aria-pressed", "false");
    await user.click(screen.getByRole("button", { name: "Import / export connections" }));
    expect(useUiStore.getState().importExportOpen).toBe(true);
  });

  it("opens the new-connection form and the palette from the toolbar", async () => {
    renderFrame();
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "New connection (Ctrl N)" }));
    expect(useUiStore.getState().connectionDialog).toEqual({ mode: "new" });
    await user.click(screen.getByRole("button", { name: "Search queues, exchanges, connections and actions" }));
    expect(useUiStore.getState().paletteOpen).toBe(true);
    expect(screen.getByRole("button", { name: "Every connection is connected" })).toBeDisabled();
  });

  it("switches the theme from the toolbar", async () => {
    useThemeStore.setState({ themeId: "dark" });
    renderFrame();
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Switch to light theme" }));
    expect(document.documentElement).toHaveAttribute("data-theme", "light");
    expect(localStorage.getItem("velmora-theme")).toBe("light");
    await user.click(screen.getByRole("button", { name: "Switch to dark theme" }));
    expect(document.documentElement).toHaveAttribute("data-theme", "dark");
  });

  it("shows only the search icon in a window narrower than 640 px", () => {
    resizeWindow(639);
    renderFrame();
    const search = screen.getByRole("button", { name: "Search queues, exchanges, connections and actions" });
    expect(search).not.toHaveTextContent("Search queues, exchanges, actions");
  });
});
