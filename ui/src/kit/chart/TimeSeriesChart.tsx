// Sample histories as lines over time, painted on a canvas at the device pixel ratio (see paintChart).
// The legend and the hover box are markup beside it, coloured by the theme's custom properties.
import { useLayoutEffect, useMemo, useRef, useState, type PointerEvent } from "react";
import { cn, dataFont } from "../cn";
import type { ChartSeries } from "./chartData";
import {
  chartBounds,
  chartDescription,
  drawablePoints,
  hoverFraction,
  latestValue,
  nearestPoint,
  plotArea,
  snapHoverTime,
  xOfTime,
  type PlotArea,
} from "./chartScale";
import { paintChart } from "./paintChart";
import { useElementWidth } from "./useElementWidth";
import { useRootTheme } from "./useRootTheme";

export interface TimeSeriesChartProps {
  series: readonly ChartSeries[];
  /** Height of the plot in px. */
  height?: number;
  format: (value: number) => string;
  /** What the chart shows, leading its accessible name. */
  label: string;
  className?: string;
}

/** A theme token as a CSS paint, from its stem ("s1" → the s1 colour). */
function tokenColor(stem: string): string {
  return `var(--${stem})`;
}

function ChartLegend({ series, format }: { series: readonly ChartSeries[]; format: (value: number) => string }) {
  return (
    <div data-slot="chart-legend" className="flex flex-wrap items-center gap-x-3 gap-y-0.5 pb-1 pl-11 text-xs text-fg-2">
      {series.map((line, index) => (
        <span key={index} className="inline-flex items-center gap-1.5">
          <span aria-hidden="true" className="h-0.5 w-2.5 rounded-full" style={{ background: tokenColor(line.color) }} />
          <span>{line.label}</span>
          <span className={cn(dataFont, "text-fg")}>{latestValue(line, format)}</span>
        </span>
      ))}
    </div>
  );
}

function HoverBox({
  time,
  x,
  width,
  plot,
  series,
  format,
}: {
  time: number;
  x: number;
  width: number;
  plot: PlotArea;
  series: readonly ChartSeries[];
  format: (value: number) => string;
}) {
  const rightHalf = x > plot.left + plot.width / 2;
  return (
    <div
      data-slot="chart-hover-box"
      className={cn(
        "pointer-events-none absolute min-w-[140px] rounded-md border border-line bg-popover px-2 py-1.5",
        "text-xs shadow-overlay",
      )}
      style={{ top: plot.top + 4, ...(rightHalf ? { right: width - x + 10 } : { left: x + 10 }) }}
    >
      <div className={cn(dataFont, "text-fg-3")}>{new Date(time).toLocaleTimeString()}</div>
      {series.map((line, index) => {
        const point = nearestPoint(line.points, time);
        return (
          <div key={index} className="flex items-center gap-1.5">
            <span aria-hidden="true" className="h-0.5 w-2.5 rounded-full" style={{ background: tokenColor(line.color) }} />
            <span className="text-fg-2">{line.label}</span>
            <span className={cn(dataFont, "ml-auto pl-3 text-fg")}>{point ? format(point.v) : "–"}</span>
          </div>
        );
      })}
    </div>
  );
}

export function TimeSeriesChart({ series, height = 120, format, label, className }: TimeSeriesChartProps) {
  const frame = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const width = useElementWidth(frame);
  const theme = useRootTheme();
  const [hoverTime, setHoverTime] = useState<number | null>(null);

  const drawn = useMemo(
    () => series.map((line) => ({ ...line, points: drawablePoints(line.points) })),
    [series],
  );
  const bounds = useMemo(() => chartBounds(drawn), [drawn]);
  const plot = useMemo(() => plotArea(width, height), [width, height]);
  // New series may no longer reach a time hovered over before; the hover then waits for the next move.
  const hover = bounds && hoverTime !== null && hoverTime >= bounds.t0 && hoverTime <= bounds.t1 ? hoverTime : null;

  // Repaint only when what the canvas shows changes. `theme` is a trigger alone: the paint reads the
  // colours from the custom properties the new theme sets.
  useLayoutEffect(() => {
    if (!canvas.current) return;
    paintChart(canvas.current, { series: drawn, bounds, width, height, hover, format }, window.devicePixelRatio || 1);
  }, [drawn, bounds, width, height, hover, format, theme]);

  const onPointerMove = (event: PointerEvent<HTMLCanvasElement>) => {
    if (!bounds) return;
    const offsetX = event.clientX - event.currentTarget.getBoundingClientRect().left;
    setHoverTime(snapHoverTime(hoverFraction(offsetX, width), bounds, drawn));
  };

  return (
    <div data-slot="time-series-chart" className={cn("flex min-w-0 flex-col", className)}>
      {drawn.length > 1 ? <ChartLegend series={drawn} format={format} /> : null}
      <div ref={frame} className="relative w-full" style={{ height }}>
        <canvas
          ref={canvas}
          role="img"
          aria-label={chartDescription(label, drawn, format)}
          className="block"
          style={{ width, height }}
          onPointerMove={onPointerMove}
          onPointerLeave={() => setHoverTime(null)}
        />
        {hover !== null && bounds ? (
          <HoverBox
            time={hover}
            x={xOfTime(hover, bounds, plot)}
            width={width}
            plot={plot}
            series={drawn}
            format={format}
          />
        ) : null}
      </div>
    </div>
  );
}
