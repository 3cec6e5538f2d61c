import { formatCompact, formatInt, formatRate } from "../kit/format";
import { TileRow, type TileItem } from "../kit/TileRow";
import type { GlobalTotals } from "./globalFigures";

/** The five figures over every reachable cluster. */
export function GlobalTiles({ profileCount, connectedCount, totals }: { profileCount: number; connectedCount: number; totals: GlobalTotals }) {
  const known = totals.reachable > 0;
  const figure = (value: number, format: (value: number) => string) => (known ? format(value) : "–");
  let clusters = `${connectedCount} connected`;
  if (totals.degraded > 0) clusters += `, ${totals.degraded} degraded`;
  if (totals.down > 0) clusters += `, ${totals.down} down`;
  const items: TileItem[] = [
    { label: "Clusters", value: formatInt(profileCount), detail: clusters },
    { label: "Publish, all clusters", value: figure(totals.publish, formatRate), detail: `deliver ${figure(totals.deliver, formatRate)}` },
    { label: "Ready", value: figure(totals.ready, formatCompact), detail: `across ${figure(totals.queues, formatInt)} queues` },
    {
      label: "Dead-lettered",
      value: figure(totals.deadLetterReady, formatCompact),
      tone: totals.deadLetterReady > 0 ? "warn" : undefined,
      detail: `in ${figure(totals.deadLetterQueues, formatInt)} DLQs`,
    },
    { label: "Connections", value: figure(totals.connections, formatInt), detail: `${figure(totals.consumers, formatInt)} consumers` },
  ];
  return <TileRow items={items} />;
}
