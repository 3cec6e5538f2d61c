import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ComponentProps, type ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { Inspector } from "./Inspector";
import { InspectorWidthProvider } from "./inspectorWidthContext";
import { stubPointerCapture } from "../../test/pointerCapture";

// Stands in for the frame's stored interface state.
let stored: number[] = [];
function Frame({ initial = 380, children }: { initial?: number; children: ReactNode }) {
  const [width, setWidth] = useState(initial);
  const remember = (next: number) => {
    stored.push(next);
    setWidth(next);
  };
  return (
    <InspectorWidthProvider width={width} onWidthChange={remember}>
      <div data-testid="holder">
        <ul aria-label="queues" />
        {children}
      </div>
    </InspectorWidthProvider>
  );
}

function renderInspector(initial = 380, props: Partial<ComponentProps<typeof Inspector>> = {}) {
  render(
    <Frame initial={initial}>
      <Inspector title="orders" subtitle="classic queue" label="Queue details" {...props}>
        <p>details</p>
      </Inspector>
    </Frame>,
  );
}

const panel = () => screen.getByRole("complementary", { name: "Queue details" });
const resizer = () => screen.getByRole("separator", { name: "Resize row panel" });
const latest = () => stored[stored.length - 1];

function resizeWindow(width: number) {
  act(() => {
    vi.stubGlobal("innerWidth", width);
    window.dispatchEvent(new Event("resize"));
  });
}

const capturingResizer = () => stubPointerCapture(resizer());

describe("Inspector", () => {
  beforeEach(() => {
    stored = [];
    vi.stubGlobal("innerWidth", 1280);
  });

  it("is an aside at the stored width with a left border, its resizer, header and body", () => {
    renderInspector(420);
    expect(panel()).toHaveAttribute("data-inspector");
    expect(panel()).toHaveStyle({ width: "420px" });
    expect(panel()).toHaveClass("border-l");
    expect(resizer()).toHaveAttribute("aria-orientation", "vertical");
    expect(resizer()).toHaveAttribute("aria-valuenow", "420");
    expect(resizer()).toHaveAttribute("aria-valuemin", "280");
    expect(resizer()).toHaveAttribute("aria-valuemax", "640");
    expect(resizer()).toHaveAttribute("tabindex", "0");
    expect(resizer()).toHaveAttribute("title", "Drag to resize - double-click to reset");
    expect(panel()).toHaveTextContent("ordersclassic queuedetails");
  });

  it("closes from its header button, and has none without onClose", async () => {
    const onClose = vi.fn();
    renderInspector(380, { onClose, actions: <button type="button">Purge</button> });
    await userEvent.setup().click(screen.getByRole("button", { name: "Close inspector" }));
    expect(onClose).toHaveBeenCalledOnce();
    expect(screen.getByRole("button", { name: "Purge" })).toBeInTheDocument();
  });

  it("has no close button without onClose", () => {
    renderInspector();
    expect(screen.queryByRole("button", { name: "Close inspector" })).toBeNull();
  });

  it.each([
    { start: 380, key: "ArrowLeft", width: 396 },
    { start: 380, key: "ArrowRight", width: 364 },
    { start: 632, key: "ArrowLeft", width: 640 },
    { start: 640, key: "ArrowLeft", width: 640 },
    { start: 290, key: "ArrowRight", width: 280 },
    { start: 700, key: "ArrowRight", width: 640 },
    { start: 700, key: "ArrowLeft", width: 640 },
    { start: 200, key: "ArrowLeft", width: 280 },
  ])("$key on the resizer at $start gives $width", ({ start, key, width }) => {
    renderInspector(start);
    expect(fireEvent.keyDown(resizer(), { key })).toBe(false);
    expect(latest()).toBe(width);
    expect(panel()).toHaveStyle({ width: `${width}px` });
  });

  it("leaves other keys alone", () => {
    renderInspector();
    expect(fireEvent.keyDown(resizer(), { key: "ArrowUp" })).toBe(true);
    expect(stored).toEqual([]);
  });

  it("shows a stored width beyond the limits as it is until the user resizes", () => {
    renderInspector(700);
    expect(panel()).toHaveStyle({ width: "700px" });
    expect(resizer()).toHaveAttribute("aria-valuenow", "700");
  });

  it("resets to 380 on a double-click", async () => {
    renderInspector(600);
    await userEvent.setup().dblClick(capturingResizer());
    expect(latest()).toBe(380);
  });

  it("widens when dragged left, clamped, and gives selection and cursor back on release", () => {
    renderInspector(700);
    const separator = capturingResizer();

    fireEvent.pointerDown(separator, { button: 2, pointerId: 1, clientX: 500 });
    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 400 });
    expect(stored).toEqual([]);

    fireEvent.pointerDown(separator, { button: 0, pointerId: 1, clientX: 500 });
    expect(separator.setPointerCapture).toHaveBeenCalledWith(1);
    expect(document.body.style.userSelect).toBe("none");
    expect(document.body.style.cursor).toBe("col-resize");
    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 499 });
    expect(latest()).toBe(640);
    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 800 });
    expect(latest()).toBe(400);
    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 1200 });
    expect(latest()).toBe(280);
    fireEvent.pointerMove(separator, { pointerId: 2, clientX: 0 });
    expect(latest()).toBe(280);
    fireEvent.pointerUp(separator, { pointerId: 1, clientX: 1200 });
    expect(document.body.style.userSelect).toBe("");
    expect(document.body.style.cursor).toBe("");

    fireEvent.pointerMove(separator, { pointerId: 1, clientX: 0 });
    expect(latest()).toBe(280);
  });

  it("undoes the locks when the drag is cancelled", () => {
    renderInspector();
    const separator = capturingResizer();
    fireEvent.pointerDown(separator, { button: 0, pointerId: 3, clientX: 500 });
    fireEvent.pointerCancel(separator, { pointerId: 3 });
    expect(document.body.style.userSelect).toBe("");
    expect(document.body.style.cursor).toBe("");
  });

  it.each([
    { window: 961, stacked: false },
    { window: 960, stacked: true },
    { window: 700, stacked: true },
  ])("in a window $window px wide sits below the list: $stacked", ({ window, stacked }) => {
    resizeWindow(window);
    renderInspector(500);
    expect(panel().hasAttribute("data-stacked")).toBe(stacked);
    expect(screen.queryByRole("separator")).toBe(stacked ? null : resizer());
    if (stacked) {
      expect(panel()).toHaveClass("w-full", "border-t");
      expect(panel()).not.toHaveClass("border-l");
      expect(panel().style.width).toBe("");
      expect(panel().style.height).toBe("45%");
    } else {
      expect(panel()).toHaveStyle({ width: "500px" });
    }
  });

  it("follows the window across the 960 px line, keeping the stored width", () => {
    renderInspector(500);
    resizeWindow(900);
    expect(panel()).toHaveAttribute("data-stacked");
    resizeWindow(1100);
    expect(panel()).not.toHaveAttribute("data-stacked");
    expect(panel()).toHaveStyle({ width: "500px" });
    expect(stored).toEqual([]);
  });

  it("keeps a width of its own without a provider", () => {
    render(<Inspector title="orders" label="Queue details" />);
    expect(panel()).toHaveStyle({ width: "380px" });
    fireEvent.keyDown(resizer(), { key: "ArrowLeft" });
    expect(panel()).toHaveStyle({ width: "396px" });
  });
});
