import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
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

const at = (minute: number) => new Date(2024, 2, 7, 9, minute).getTime();
const line = (label: string, color: string, points: [number, number][]): ChartSeries => ({
  label,
  color,
  points: points.map(([minute, v]) => ({ t: at(minute), v })),
});
const format = (value: number) => `${value}/s`;

function renderChart(series: ChartSeries[]) {
  const view = render(<TimeSeriesChart series={series} format={format} label="Message rates" height={126} />);
  const chart = screen.getByRole("img");
  return {
    ...view,
    chart,
    texts: () => [...chart.querySelectorAll("text")].map((text) => text.textContent),
    gridlines: () => chart.querySelectorAll("[data-slot=chart-axes] line").length,
    lines: () => [...chart.querySelectorAll<SVGPathElement>("[data-slot=chart-lines] path")],
  };
}

describe("TimeSeriesChart", () => {
  beforeEach(() => stubContainerWidth(252));

  it("draws only the grid of a 0 to 1 axis without points", () => {
    const { texts, gridlines, lines, chart } = renderChart([line("Published", "s1", [])]);
    expect(gridlines()).toBe(3);
    expect(texts()).toEqual(["0/s", "0.5/s", "1/s"]);
    expect(lines()).toHaveLength(0);
    expect(chart).toHaveAccessibleName("Message rates: Published no data");
  });

  it("draws the grid and the time labels of a single point, but no line", () => {
    const { texts, gridlines, lines } = renderChart([line("Published", "s1", [[5, 3]])]);
    expect(gridlines()).toBe(3);
    expect(texts()).toEqual(["0/s", "2/s", "4/s", "09:05", "09:05"]);
    expect(lines()).toHaveLength(0);
  });

  it("shows no legend for a single series, and names it with its latest value", () => {
    const { chart, container, texts } = renderChart([line("Published", "s1", [[0, 3], [5, 9]])]);
    expect(container.querySelector("[data-slot=chart-legend]")).toBeNull();
    expect(chart).toHaveAccessibleName("Message rates: Published 9/s");
    expect(texts()).toEqual(["0/s", "5/s", "10/s", "09:00", "09:05"]);
  });

  it("fills the area under the first series only and draws each line in its colour", () => {
    const { lines, container } = renderChart([
      line("Published", "s1", [[0, 3], [5, 9]]),
      line("Delivered", "s2", [[0, 1], [5, 4]]),
      line("Acknowledged", "s3", [[5, 4]]),
    ]);
    const [area, ...strokes] = lines();
    expect(area.style.fill).toBe("var(--s1)");
    expect(area).toHaveAttribute("fill-opacity", "0.1");
    expect(strokes.map((path) => path.style.stroke)).toEqual(["var(--s1)", "var(--s2)"]);
    expect(strokes[0]).toHaveAttribute("stroke-width", "2");
    expect(strokes[0]).toHaveAttribute("d", "M44 78 L244 18");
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
    const { chart, container } = renderChart([
      line("Published", "s1", [[0, 2], [2, 4], [4, 6], [10, 8]]),
      line("Delivered", "s2", [[0, 1], [10, 5]]),
      line("Acknowledged", "s3", []),
    ]);
    // 44 px of labels, then 200 px of plot for 10 minutes: x 110 is 3.3 minutes, nearest the sample at 4.
    fireEvent.pointerMove(chart, { clientX: 110 });
    const hover = container.querySelector("[data-slot=chart-hover]")!;
    expect(hover.querySelector("line")).toHaveAttribute("x1", "124");
    const dots = [...hover.querySelectorAll("circle")];
    expect(dots.map((dot) => [dot.getAttribute("cx"), dot.getAttribute("cy")])).toEqual([
      ["124", "48"],
      ["44", "98"],
    ]);
    const box = container.querySelector<HTMLElement>("[data-slot=chart-hover-box]")!;
    expect(box).toHaveTextContent(new Date(at(4)).toLocaleTimeString());
    expect(box).toHaveTextContent("Published6/sDelivered1/sAcknowledged–");
    expect(box.style.left).toBe("134px");
    expect(box.style.top).toBe("12px");

    fireEvent.pointerMove(chart, { clientX: 230 });
    expect(hover.querySelector("line")).toHaveAttribute("x1", "244");
    expect(box.style.left).toBe("");
    expect(box.style.right).toBe("18px");

    fireEvent.pointerLeave(chart);
    expect(container.querySelector("[data-slot=chart-hover]")).toBeNull();
    expect(container.querySelector("[data-slot=chart-hover-box]")).toBeNull();
  });

  it("ignores the pointer when there are no points", () => {
    const { chart, container } = renderChart([line("Published", "s1", [])]);
    fireEvent.pointerMove(chart, { clientX: 120 });
    expect(container.querySelector("[data-slot=chart-hover]")).toBeNull();
  });

  it("follows the container's width", () => {
    const { chart, lines } = renderChart([line("Published", "s1", [[0, 0], [10, 10]])]);
    expect(chart).toHaveAttribute("width", "252");
    act(() => observed!.report(452));
    expect(chart).toHaveAttribute("width", "452");
    expect(lines()[1]).toHaveAttribute("d", "M44 108 L444 8");
  });
});
