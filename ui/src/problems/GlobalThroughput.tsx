import { useMemo } from "react";
import { ratePoints, TimeSeriesChart, type ChartSeries, type SampleHistory } from "../kit/chart";
import { formatRate } from "../kit/format";
import { SectionBar } from "../kit/SectionBar";
import { sumByBucket, type GlobalOverview } from "./globalFigures";

const history = (value: unknown) => value as SampleHistory | undefined;

/** Publish and deliver rates of every reachable cluster, added up per 10-second bucket. */
export function GlobalThroughput({ overviews }: { overviews: readonly GlobalOverview[] }) {
  const series = useMemo<ChartSeries[]>(
    () => [
      { label: "Publish", color: "s1", points: sumByBucket(overviews.map((o) => ratePoints(history(o.message_stats?.publish_details)))) },
      { label: "Deliver", color: "s2", points: sumByBucket(overviews.map((o) => ratePoints(history(o.message_stats?.deliver_get_details)))) },
    ],
    [overviews],
  );
  return (
    <section aria-label="Throughput, all reachable clusters">
      <SectionBar count="msg/s">Throughput, all reachable clusters</SectionBar>
      <div className="px-3 pb-3">
        <TimeSeriesChart
          series={series}
          height={120}
          format={formatRate}
          label="Publish and deliver rates summed over all reachable clusters, last 10 minutes"
        />
      </div>
    </section>
  );
}
