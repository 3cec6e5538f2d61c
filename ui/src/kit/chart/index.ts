// The time-series chart and the helpers that turn management API histories into its points.
export { ratePoints, seriesPoints, type ChartPoint, type ChartSeries, type SampleHistory } from "./chartData";
export { niceMax } from "./chartScale";
export { TimeSeriesChart, type TimeSeriesChartProps } from "./TimeSeriesChart";
