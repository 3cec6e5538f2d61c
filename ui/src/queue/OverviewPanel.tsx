// The queue's last ten minutes in two charts, the changes seen since the tab opened, and its facts.
import { Copy } from "lucide-react";
import { useMemo, useRef } from "react";
import { toast } from "sonner";
import { Button } from "../kit/Button";
import { ratePoints, seriesPoints, TimeSeriesChart, type ChartSeries } from "../kit/chart";
import { useElementWidth } from "../kit/chart/useElementWidth";
import { cn, dataFont } from "../kit/cn";
import { CodeTag } from "../kit/CodeTag";
import { formatCompact, formatDateTime, formatRate } from "../kit/format";
import { Inspector } from "../kit/inspector";
import { SectionBar } from "../kit/SectionBar";
import { MissingValue } from "../kit/ToneLabel";
import { TypedTree } from "../kit/tree";
import { appliedPolicies, queueFacts, queueFeatures } from "./overviewRules";
import type { QueueObject } from "./queueObject";
import type { QueueEvent } from "./queueEvents";

export interface OverviewPanelProps {
  queue: QueueObject;
  events: readonly QueueEvent[];
}

const chartHeight = 150;

async function copyName(name: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(name);
    toast.success("Copied", { description: name });
  } catch (error) {
    toast.error("Copy failed", { description: error instanceof Error ? error.message : String(error) });
  }
}

function depthSeries(queue: QueueObject): ChartSeries[] {
  return [
    { label: "Ready", color: "s1", points: seriesPoints(queue.messages_ready_details) },
    { label: "Unacked", color: "s2", points: seriesPoints(queue.messages_unacknowledged_details) },
    { label: "Total", color: "s3", points: seriesPoints(queue.messages_details) },
  ];
}

function rateSeries(queue: QueueObject): ChartSeries[] {
  const stats = queue.message_stats ?? {};
  return [
    { label: "Publish", color: "s1", points: ratePoints(stats.publish_details) },
    { label: "Deliver", color: "s2", points: ratePoints(stats.deliver_get_details ?? stats.deliver_details) },
    { label: "Ack", color: "s3", points: ratePoints(stats.ack_details) },
  ];
}

export default function OverviewPanel({ queue, events }: OverviewPanelProps) {
  const main = useRef<HTMLDivElement>(null);
  const width = useElementWidth(main);
  const stacked = width > 0 && width < 1180;
  const depth = useMemo(() => depthSeries(queue), [queue]);
  const rates = useMemo(() => rateSeries(queue), [queue]);
  const name = queue.name ?? "";
  const policies = appliedPolicies(queue);
  const definition = queue.effective_policy_definition ?? null;
  const definitionKeys = definition ? Object.keys(definition).length : 0;
  const argumentCount = queue.arguments ? Object.keys(queue.arguments).length : 0;

  return (
    <div data-slot="queue-overview" className="flex min-h-0 flex-1">
      <div ref={main} className="min-h-0 min-w-0 flex-1 overflow-y-auto">
        <div className={cn("grid", stacked ? "grid-cols-1" : "grid-cols-2")}>
          <section className="min-w-0">
            <SectionBar actions={<span className="font-normal text-fg-3">last 10 min</span>}>Queued messages</SectionBar>
            <TimeSeriesChart series={depth} height={chartHeight} format={formatCompact} label="Queued messages, last 10 minutes" className="px-3 pb-2" />
          </section>
          <section className="min-w-0">
            <SectionBar actions={<span className="font-normal text-fg-3">msg/s</span>}>Message rates</SectionBar>
            <TimeSeriesChart series={rates} height={chartHeight} format={formatRate} label="Message rates, last 10 minutes" className="px-3 pb-2" />
          </section>
        </div>
        <SectionBar count={events.length > 0 ? events.length : undefined}>Recent events</SectionBar>
        {events.length === 0 ? (
          <p className="px-3 py-2 text-sm text-fg-3">No changes seen since this queue was opened.</p>
        ) : (
          <ol aria-label="Recent events" className="px-3 pb-2">
            {events.map((event, index) => (
              <li key={`${event.at}-${index}`} className="flex gap-3 py-0.5 text-sm">
                <span className={cn(dataFont, "shrink-0 text-fg-3")}>{formatDateTime(event.at)}</span>
                <span className="min-w-0 break-words">{event.text}</span>
              </li>
            ))}
          </ol>
        )}
      </div>
      <Inspector
        label="Queue"
        title={
          <>
            Queue{" "}
            <span className="text-fg-3">
              {queue.vhost ?? "/"} / {name}
            </span>
          </>
        }
        actions={
          <Button size="sm" variant="ghost" onClick={() => void copyName(name)}>
            <Copy aria-hidden="true" />
            Copy name
          </Button>
        }
      >
        <TypedTree value={queueFacts(queue)} open={1} />
        <SectionBar>Features</SectionBar>
        <div className="flex flex-wrap gap-1.5 px-3 py-2">
          {queueFeatures(queue).map((tag) => (
            <CodeTag key={tag.text} title={tag.title}>
              {tag.text}
            </CodeTag>
          ))}
        </div>
        <SectionBar count={argumentCount}>Arguments</SectionBar>
        {argumentCount > 0 ? (
          <TypedTree value={queue.arguments} open={1} />
        ) : (
          <div className="px-3 py-2">
            <MissingValue />
          </div>
        )}
        <SectionBar count={definitionKeys > 0 ? definitionKeys : undefined}>Effective policy</SectionBar>
        {policies ? <TypedTree value={policies} open={1} /> : null}
        {definitionKeys > 0 ? (
          <TypedTree value={definition} open={1} />
        ) : (
          <div className="px-3 py-2">
            <MissingValue />
          </div>
        )}
      </Inspector>
    </div>
  );
}
