// Paints the chart on its canvas: one path per series, never one element per point. Colours and the
// data font are read from the theme's custom properties at each paint, so the caller repaints after a
// theme switch and the chart follows it.
import type { ChartSeries } from "./chartData";
import {
  areaPath,
  clockLabel,
  crispLine,
  gridValues,
  linePath,
  nearestPoint,
  plotArea,
  plotInsets,
  xOfTime,
  yOfValue,
  type ChartBounds,
  type PlotArea,
} from "./chartScale";

/** Everything one paint shows. `hover` is a point time within the bounds, or null. */
export interface ChartPicture {
  series: readonly ChartSeries[];
  bounds: ChartBounds | null;
  width: number;
  height: number;
  hover: number | null;
  format: (value: number) => string;
}

/** The theme's values as the canvas needs them: plain colours and a font, since it can't resolve var(). */
interface ChartPaints {
  token: (stem: string) => string;
  axisFont: string;
}

function readPaints(element: Element): ChartPaints {
  const style = getComputedStyle(element);
  const read = (name: string) => style.getPropertyValue(name).trim();
  // A stem the theme does not define would leave the canvas on the previous series' colour.
  const token = (stem: string) => read(`--${stem}`) || read("--fg");
  return { token, axisFont: `10.5px ${read("--font-mono") || "monospace"}` };
}

/** Sizes the canvas's pixels to the device and paints the picture in CSS pixels over them. */
export function paintChart(canvas: HTMLCanvasElement, picture: ChartPicture, pixelRatio: number): void {
  const context = canvas.getContext("2d");
  if (!context) return;
  const { width, height } = picture;
  // Assigning a canvas size clears it and its state even when the size is the same.
  const deviceWidth = Math.round(width * pixelRatio);
  const deviceHeight = Math.round(height * pixelRatio);
  if (canvas.width !== deviceWidth) canvas.width = deviceWidth;
  if (canvas.height !== deviceHeight) canvas.height = deviceHeight;
  context.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
  context.clearRect(0, 0, width, height);

  const paints = readPaints(canvas);
  const plot = plotArea(width, height);
  paintAxes(context, picture, plot, paints, pixelRatio);
  if (!picture.bounds) return;
  paintSeries(context, picture.series, picture.bounds, plot, paints);
  if (picture.hover !== null) paintHover(context, picture.series, picture.hover, picture.bounds, plot, paints, pixelRatio);
}

function paintAxes(
  context: CanvasRenderingContext2D,
  { bounds, width, height, format }: ChartPicture,
  plot: PlotArea,
  paints: ChartPaints,
  pixelRatio: number,
): void {
  const top = bounds?.top ?? 1;
  context.lineWidth = 1;
  context.strokeStyle = paints.token("line-soft");
  context.fillStyle = paints.token("fg-3");
  context.font = paints.axisFont;
  context.textAlign = "right";
  context.textBaseline = "middle";
  for (const value of gridValues(top)) {
    const y = yOfValue(value, top, plot);
    const lineY = crispLine(y, pixelRatio);
    context.beginPath();
    context.moveTo(plot.left, lineY);
    context.lineTo(plot.left + plot.width, lineY);
    context.stroke();
    context.fillText(format(value), plot.left - 6, y);
  }
  if (!bounds) return;
  context.textBaseline = "alphabetic";
  context.textAlign = "left";
  context.fillText(clockLabel(bounds.t0), plot.left, height - 4);
  context.textAlign = "right";
  context.fillText(clockLabel(bounds.t1), width - plotInsets.right, height - 4);
}

function paintSeries(
  context: CanvasRenderingContext2D,
  series: readonly ChartSeries[],
  bounds: ChartBounds,
  plot: PlotArea,
  paints: ChartPaints,
): void {
  const first = series[0];
  const area = first ? areaPath(first.points, bounds, plot) : "";
  if (area) {
    context.globalAlpha = 0.1;
    context.fillStyle = paints.token(first.color);
    context.fill(new Path2D(area));
    context.globalAlpha = 1;
  }
  context.lineWidth = 2;
  context.lineJoin = "round";
  context.lineCap = "round";
  for (const line of series) {
    const path = linePath(line.points, bounds, plot);
    if (!path) continue;
    context.strokeStyle = paints.token(line.color);
    context.stroke(new Path2D(path));
  }
}

function paintHover(
  context: CanvasRenderingContext2D,
  series: readonly ChartSeries[],
  time: number,
  bounds: ChartBounds,
  plot: PlotArea,
  paints: ChartPaints,
  pixelRatio: number,
): void {
  const x = crispLine(xOfTime(time, bounds, plot), pixelRatio);
  context.lineWidth = 1;
  context.strokeStyle = paints.token("field-line");
  context.beginPath();
  context.moveTo(x, plot.top);
  context.lineTo(x, plot.top + plot.height);
  context.stroke();

  context.lineWidth = 2;
  context.strokeStyle = paints.token("editor");
  for (const line of series) {
    const point = nearestPoint(line.points, time);
    if (!point) continue;
    context.beginPath();
    context.arc(xOfTime(point.t, bounds, plot), yOfValue(point.v, bounds.top, plot), 4, 0, 2 * Math.PI);
    context.fillStyle = paints.token(line.color);
    context.fill();
    context.stroke();
  }
}
