// Sample histories as lines over time. Drawn as SVG with one path per series (never one element per
// point); the colours are the theme's custom properties, so a theme switch recolours the chart
// without a redraw.
import { memo, useMemo, useRef, useState, type PointerEvent } from "react";
import { cn, dataFont } from "../cn";
import type { ChartSeries } from "./chartData";
import {
  areaPath,
  chartBounds,
  chartDescription,
  clockLabel,
  drawablePoints,
  gridValues,
  hoverFraction,
  latestValue,
  linePath,
  nearestPoint,
  plotArea,
  plotInsets,
  snapHoverTime,
  xOfTime,
  yOfValue,
  type ChartBounds,
  type PlotArea,
} from "./chartScale";
import { useElementWidth } from "./useElementWidth";

export interface TimeSeriesChartProps {
  series: readonly ChartSeries[];
  /** Height of the plot in px. */
  height?: number;
  format: (value: number) => string;
  /** What the chart shows, leading its accessible name. */
  label: string;
  className?: string;
}

/** A theme token as a paint, from its stem ("s1" → the s1 colour). */
function tokenColor(stem: string): string {
  return `var(--${stem})`;
}

const axisText = "font-mono text-[10.5px] fill-fg-3";

const ChartAxes = memo(function ChartAxes({
  bounds,
  plot,
  width,
  height,
  format,
}: {
  bounds: ChartBounds | null;
  plot: PlotArea;
  width: number;
  height: number;
  format: (value: number) => string;
}) {
  const top = bounds?.top ?? 1;
  return (
    <g data-slot="chart-axes">
      {gridValues(top).map((value, index) => {
        const y = yOfValue(value, top, plot);
        return (
          <g key={index}>
            <line x1={plot.left} x2={plot.left + plot.width} y1={y} y2={y} className="stroke-line-soft" strokeWidth={1} />
            <text x={plot.left - 6} y={y} textAnchor="end" dominantBaseline="middle" className={axisText}>
              {format(value)}
            </text>
          </g>
        );
      })}
      {bounds ? (
        <>
          <text x={plot.left} y={height - 4} textAnchor="start" className={axisText}>
            {clockLabel(bounds.t0)}
          </text>
          <text x={width - plotInsets.right} y={height - 4} textAnchor="end" className={axisText}>
            {clockLabel(bounds.t1)}
          </text>
        </>
      ) : null}
    </g>
  );
});

const ChartLines = memo(function ChartLines({
  series,
  bounds,
  plot,
}: {
  series: readonly ChartSeries[];
  bounds: ChartBounds;
  plot: PlotArea;
}) {
  const first = series[0];
  const area = first ? areaPath(first.points, bounds, plot) : "";
  return (
    <g data-slot="chart-lines">
      {area ? <path d={area} style={{ fill: tokenColor(first.color) }} fillOpacity={0.1} stroke="none" /> : null}
      {series.map((line, index) => {
        const path = linePath(line.points, bounds, plot);
        if (!path) return null;
        return (
          <path
            key={index}
            d={path}
            fill="none"
            style={{ stroke: tokenColor(line.color) }}
            strokeWidth={2}
            strokeLinejoin="round"
            strokeLinecap="round"
          />
        );
      })}
    </g>
  );
});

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
  const width = useElementWidth(frame);
  const [hoverTime, setHoverTime] = useState<number | null>(null);

  const drawn = useMemo(
    () => series.map((line) => ({ ...line, points: drawablePoints(line.points) })),
    [series],
  );
  const bounds = useMemo(() => chartBounds(drawn), [drawn]);
  const plot = useMemo(() => plotArea(width, height), [width, height]);
  // New series may no longer reach a time hovered over before; the hover then waits for the next move.
  const hover = bounds && hoverTime !== null && hoverTime >= bounds.t0 && hoverTime <= bounds.t1 ? hoverTime : null;

  const onPointerMove = (event: PointerEvent<SVGSVGElement>) => {
    if (!bounds) return;
    const offsetX = event.clientX - event.currentTarget.getBoundingClientRect().left;
    setHoverTime(snapHoverTime(hoverFraction(offsetX, width), bounds, drawn));
  };

  const hoverX = hover !== null && bounds ? xOfTime(hover, bounds, plot) : 0;
  return (
    <div data-slot="time-series-chart" className={cn("flex min-w-0 flex-col", className)}>
      {drawn.length > 1 ? <ChartLegend series={drawn} format={format} /> : null}
      <div ref={frame} className="relative w-full" style={{ height }}>
        <svg
          role="img"
          aria-label={chartDescription(label, drawn, format)}
          width={width}
          height={height}
          className="block overflow-visible"
          onPointerMove={onPointerMove}
          onPointerLeave={() => setHoverTime(null)}
        >
          <ChartAxes bounds={bounds} plot={plot} width={width} height={height} format={format} />
          {bounds ? <ChartLines series={drawn} bounds={bounds} plot={plot} /> : null}
          {hover !== null && bounds ? (
            <g data-slot="chart-hover">
              <line
                x1={hoverX}
                x2={hoverX}
                y1={plot.top}
                y2={plot.top + plot.height}
                className="stroke-field-line"
                strokeWidth={1}
              />
              {drawn.map((line, index) => {
                const point = nearestPoint(line.points, hover);
                if (!point) return null;
                return (
                  <circle
                    key={index}
                    cx={xOfTime(point.t, bounds, plot)}
                    cy={yOfValue(point.v, bounds.top, plot)}
                    r={4}
                    style={{ fill: tokenColor(line.color) }}
                    className="stroke-editor"
                    strokeWidth={2}
                  />
                );
              })}
            </g>
          ) : null}
        </svg>
        {hover !== null && bounds ? (
          <HoverBox time={hover} x={hoverX} width={width} plot={plot} series={drawn} format={format} />
        ) : null}
      </div>
    </div>
  );
}
