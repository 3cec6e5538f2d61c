import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { recordingOf, stubCanvasContext, type CanvasCall } from "../../test/recordingCanvas";
import type { ChartSeries } from "./chartData";
import { TimeSeriesChart } from "./TimeSeriesChart";

// The test page lays nothing out: this stand-in reports the width a test gives, at once and on resize().
let observed: { report: (width: number) => void } | null = null;
function stubContainerWidth(width: number) {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private readonly callback: ResizeObserverCallback) {}
      observe() {
        observed = { report: (next) => this.callback([{ contentRect: { width: next } } as ResizeObserverEntry], this as never) };
        observed.report(width);
      }
      unobserve() {}
      disconnect() {
        observed = null;
      }
    },
  );
}

// The tokens the chart paints with, in two themes the way the theme's style sheet sets them.
const dark = { s1: "#3987e5", s2: "#d95926", lineSoft: "#2f3135", fg3: "#959aa2", fieldLine: "#4e5157", editor: "#1e1f22" };
const light = { s1: "#2a78d6", lineSoft: "#eff0f3" };
const themeSheet = `
  :root {
    --s1: ${dark.s1}; --s2: ${dark.s2}; --s3: #199e70; --warn: #e2b45c; --fg: #dfe1e5;
    --line-soft: ${dark.lineSoft}; --fg-3: ${dark.fg3}; --field-line: ${dark.fieldLine}; --editor: ${dark.editor};
    --font-mono: "Data Mono",monospace;
  }
  :root[data-theme="light"] { --s1: ${light.s1}; --line-soft: ${light.lineSoft}; }
`;

const at = (minute: number) => new Date(2024, 2, 7, 9, minute).getTime();
const line = (label: string, color: string, points: [number, number][]): ChartSeries => ({
  label,
  color,
  points: points.map(([minute, v]) => ({ t: at(minute), v })),
});
const format = (value: number) => `${value}/s`;

const texts = (frame: CanvasCall[]) => frame.filter((call) => call.op === "fillText").map((call) => call.args[0]);
const gridlines = (frame: CanvasCall[]) => frame.filter((call) => call.op === "stroke" && call.lineWidth === 1 && call.strokeStyle !== dark.fieldLine);
const seriesLines = (frame: CanvasCall[]) => frame.filter((call) => call.op === "stroke" && call.lineWidth === 2 && !call.path!.startsWith("arc"));
const areas = (frame: CanvasCall[]) => frame.filter((call) => call.op === "fill" && !call.path!.startsWith("arc"));
const dots = (frame: CanvasCall[]) => frame.filter((call) => call.path?.startsWith("arc"));
const hoverLines = (frame: CanvasCall[]) => frame.filter((call) => call.op === "stroke" && call.strokeStyle === dark.fieldLine);

function renderChart(series: ChartSeries[]) {
  const view = render(<TimeSeriesChart series={series} format={format} label="Message rates" height={126} />);
  const chart = screen.getByRole("img");
  const paint = recordingOf(chart);
  return { ...view, chart, paint, frame: () => paint.lastFrame() };
}

describe("TimeSeriesChart", () => {
  let sheet: HTMLStyleElement;
  beforeEach(() => {
    stubContainerWidth(252);
    stubCanvasContext();
    sheet = document.head.appendChild(document.createElement("style"));
    sheet.textContent = themeSheet;
  });
  afterEach(() => {
    sheet.remove();
    document.documentElement.removeAttribute("data-theme");
  });

  it("draws only the grid of a 0 to 1 axis without points", () => {
    const { frame, chart } = renderChart([line("Published", "s1", [])]);
    expect(gridlines(frame()).map((call) => call.path)).toEqual([
      "M44 108.5 L244 108.5",
      "M44 58.5 L244 58.5",
      "M44 8.5 L244 8.5",
    ]);
    expect(gridlines(frame())[0]).toMatchObject({ strokeStyle: dark.lineSoft, lineWidth: 1 });
    expect(texts(frame())).toEqual(["0/s", "0.5/s", "1/s"]);
    expect(frame().find((call) => call.op === "fillText")).toMatchObject({
      args: ["0/s", 38, 108],
      textAlign: "right",
      textBaseline: "middle",
      fillStyle: dark.fg3,
      font: '10.5px "Data Mono",monospace',
    });
    expect(seriesLines(frame())).toHaveLength(0);
    expect(areas(frame())).toHaveLength(0);
    expect(chart).toHaveAccessibleName("Message rates: Published no data");
  });

  it("draws the grid and the time labels of a single point, but no line", () => {
    const { frame } = renderChart([line("Published", "s1", [[5, 3]])]);
    expect(gridlines(frame())).toHaveLength(3);
    expect(texts(frame())).toEqual(["0/s", "2/s", "4/s", "09:05", "09:05"]);
    const times = frame().filter((call) => call.op === "fillText").slice(3);
    expect(times.map(({ args, textAlign, textBaseline }) => [args[1], args[2], textAlign, textBaseline])).toEqual([
      [44, 122, "left", "alphabetic"],
      [244, 122, "right", "alphabetic"],
    ]);
    expect(seriesLines(frame())).toHaveLength(0);
    expect(areas(frame())).toHaveLength(0);
  });

  it("shows no legend for a single series, and names it with its latest value", () => {
    const { chart, container, frame } = renderChart([line("Published", "s1", [[0, 3], [5, 9]])]);
    expect(container.querySelector("[data-slot=chart-legend]")).toBeNull();
    expect(chart).toHaveAccessibleName("Message rates: Published 9/s");
    expect(texts(frame())).toEqual(["0/s", "5/s", "10/s", "09:00", "09:05"]);
  });

  it("fills the area under the first series only and draws each line in its colour", () => {
    const { frame, container } = renderChart([
      line("Published", "s1", [[0, 3], [5, 9]]),
      line("Delivered", "s2", [[0, 1], [5, 4]]),
      line("Acknowledged", "s3", [[5, 4]]),
    ]);
    expect(areas(frame())).toEqual([
      expect.objectContaining({ path: "M44 78 L244 18 L244 108 L44 108 Z", fillStyle: dark.s1, globalAlpha: 0.1 }),
    ]);
    const strokes = seriesLines(frame());
    expect(strokes.map(({ path, strokeStyle }) => [path, strokeStyle])).toEqual([
      ["M44 78 L244 18", dark.s1],
      ["M44 98 L244 68", dark.s2],
    ]);
    expect(strokes[0]).toMatchObject({ lineJoin: "round", lineCap: "round", globalAlpha: 1 });
    expect(container.querySelector("[data-slot=chart-legend]")).toHaveTextContent(
      "Published9/sDelivered4/sAcknowledged4/s",
    );
  });

  it("shows a legend with a dash for a series without points", () => {
    const { container, chart } = renderChart([line("Ready", "s1", [[0, 3]]), line("Unacked", "warn", [])]);
    expect(container.querySelector("[data-slot=chart-legend]")).toHaveTextContent("Ready3/sUnacked–");
    expect(chart).toHaveAccessibleName("Message rates: Ready 3/s, Unacked no data");
  });

  it("snaps the hover to a sample time, with dots, a box of the nearest values, and clears it on leaving", () => {
    const { chart, container, frame } = renderChart([
      line("Published", "s1", [[0, 2], [2, 4], [4, 6], [10, 8]]),
      line("Delivered", "s2", [[0, 1], [10, 5]]),
      line("Acknowledged", "s3", []),
    ]);
    // 44 px of labels, then 200 px of plot for 10 minutes: x 110 is 3.3 minutes, nearest the sample at 4.
    fireEvent.pointerMove(chart, { clientX: 110 });
    expect(hoverLines(frame())).toEqual([expect.objectContaining({ path: "M124.5 8 L124.5 108", lineWidth: 1 })]);
    expect(dots(frame()).map(({ op, path, fillStyle, strokeStyle, lineWidth }) => [op, path, op === "fill" ? fillStyle : `${strokeStyle} ${lineWidth}`])).toEqual([
      ["fill", "arc 124 48 4", dark.s1],
      ["stroke", "arc 124 48 4", `${dark.editor} 2`],
      ["fill", "arc 44 98 4", dark.s2],
      ["stroke", "arc 44 98 4", `${dark.editor} 2`],
    ]);
    const box = container.querySelector<HTMLElement>("[data-slot=chart-hover-box]")!;
    expect(box).toHaveTextContent(new Date(at(4)).toLocaleTimeString());
    expect(box).toHaveTextContent("Published6/sDelivered1/sAcknowledged–");
    expect(box.style.left).toBe("134px");
    expect(box.style.top).toBe("12px");

    fireEvent.pointerMove(chart, { clientX: 230 });
    expect(hoverLines(frame()).map((call) => call.path)).toEqual(["M244.5 8 L244.5 108"]);
    expect(box.style.left).toBe("");
    expect(box.style.right).toBe("18px");

    fireEvent.pointerLeave(chart);
    expect(hoverLines(frame())).toHaveLength(0);
    expect(dots(frame())).toHaveLength(0);
    expect(seriesLines(frame())).toHaveLength(2);
    expect(container.querySelector("[data-slot=chart-hover-box]")).toBeNull();
  });

  it("ignores the pointer when there are no points", () => {
    const { chart, container, paint } = renderChart([line("Published", "s1", [])]);
    const paints = paint.frames().length;
    fireEvent.pointerMove(chart, { clientX: 120 });
    expect(paint.frames()).toHaveLength(paints);
    expect(container.querySelector("[data-slot=chart-hover-box]")).toBeNull();
  });

  it("follows the container's width", () => {
    const { chart, frame } = renderChart([line("Published", "s1", [[0, 0], [10, 10]])]);
    expect(chart).toHaveAttribute("width", "252");
    expect(chart.style.width).toBe("252px");
    act(() => observed!.report(452));
    expect(chart).toHaveAttribute("width", "452");
    expect(chart.style.width).toBe("452px");
    expect(seriesLines(frame()).map((call) => call.path)).toEqual(["M44 108 L444 8"]);
    expect(gridlines(frame())[0].path).toBe("M44 108.5 L444 108.5");
  });

  it("has as many canvas pixels as the device shows in the chart's CSS size, and paints in CSS pixels", () => {
    vi.stubGlobal("devicePixelRatio", 2);
    const { chart, frame } = renderChart([line("Published", "s1", [[0, 0], [10, 10]])]);
    expect(chart).toHaveAttribute("width", "504");
    expect(chart).toHaveAttribute("height", "252");
    expect(chart.style.width).toBe("252px");
    expect(chart.style.height).toBe("126px");
    expect(frame()[0]).toMatchObject({ op: "clearRect", args: [0, 0, 252, 126] });
    const transforms = recordingOf(chart).calls.filter((call) => call.op === "setTransform");
    expect(transforms.at(-1)!.args).toEqual([2, 0, 0, 2, 0, 0]);
    // Two device pixels to a CSS pixel: a 1 px gridline on a whole CSS pixel is already sharp.
    expect(gridlines(frame())[0].path).toBe("M44 108 L244 108");
  });

  it("repaints in the new theme's colours when the theme changes", async () => {
    const { frame, paint } = renderChart([line("Published", "s1", [[0, 3], [5, 9]])]);
    expect(seriesLines(frame())[0].strokeStyle).toBe(dark.s1);
    const paints = paint.frames().length;
    await act(async () => document.documentElement.setAttribute("data-theme", "light"));
    expect(paint.frames()).toHaveLength(paints + 1);
    expect(seriesLines(frame())[0].strokeStyle).toBe(light.s1);
    expect(areas(frame())[0].fillStyle).toBe(light.s1);
    expect(frame().find((call) => call.op === "stroke")!.strokeStyle).toBe(light.lineSoft);
  });

  it("does not repaint for a change the canvas does not show", () => {
    const series = [line("Published", "s1", [[0, 3], [5, 9]])];
    const { rerender, paint, chart } = renderChart(series);
    const paints = paint.frames().length;
    rerender(<TimeSeriesChart series={series} format={format} label="Delivery rates" height={126} />);
    expect(chart).toHaveAccessibleName("Delivery rates: Published 9/s");
    expect(paint.frames()).toHaveLength(paints);
  });
});
