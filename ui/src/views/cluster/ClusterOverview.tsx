// The overview tab, home of a connected cluster: its figures, ten minutes of queued messages and
// rates, its nodes and fullest queues, alarms and dead letters as banners, and the cluster's facts.
import { useMemo, useState } from "react";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { ratePoints, seriesPoints, TimeSeriesChart, type ChartSeries } from "../../kit/chart";
import { formatCompact, formatInt, formatRate, shortNodeName } from "../../kit/format";
import { CountCell, RateCell } from "../../kit/list";
import { SectionBar } from "../../kit/SectionBar";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { EmptyState, ErrorState, LoadingState } from "../../kit/states";
import { DataTable, type Column } from "../../kit/table";
import { TileRow } from "../../kit/TileRow";
import { ToneLabel } from "../../kit/ToneLabel";
import { Spacer, ViewToolbar } from "../../kit/ViewToolbar";
import { useWindowWidth } from "../../shell/frame/useWindowWidth";
import { openTab } from "../../shell/tabs/openTab";
import type { TabViewProps } from "../../shell/tabs/tabViews";
import { clusterProblems, queueStateBadge } from "../../problems";
import { Faint } from "../shared/cells";
import type { QueueRow } from "../lists/queueRows";
import { ClusterInspector } from "./ClusterInspector";
import { deadLetterBanner, nodeBannerText, nodeProblemsOf, queuesWithoutConsumers } from "./clusterBanners";
import { NodesTable } from "./NodesTable";
import { useClusterLive, type OverviewAnswer } from "./useClusterLive";

type ClusterViewChoice = "overview" | "nodes";

const clusterViewOptions: { value: ClusterViewChoice; label: string }[] = [
  { value: "overview", label: "Overview" },
  { value: "nodes", label: "Nodes" },
];

export default function ClusterOverview({ tab, shown }: TabViewProps) {
  if (!tab.connection) return <EmptyState title="No connection">This tab is not on a connection.</EmptyState>;
  return <Cluster connectionId={tab.connection.id} shown={shown} />;
}

function Cluster({ connectionId, shown }: { connectionId: string; shown: boolean }) {
  const [choice, setChoice] = useState<ClusterViewChoice>("overview");
  const live = useClusterLive(connectionId, shown);
  const nodes = useMemo(() => (Array.isArray(live.nodes.data) ? live.nodes.data : []), [live.nodes.data]);
  const inputs = live.problems.data;
  const problems = useMemo(
    () => (inputs ? clusterProblems({ queues: inputs.queues, nodes: nodes.length > 0 ? nodes : inputs.nodes }) : []),
    [inputs, nodes],
  );
  const nodeProblems = useMemo(() => nodeProblemsOf(problems), [problems]);
  const deadLetters = useMemo(() => (inputs ? deadLetterBanner(inputs.queues) : null), [inputs]);

  const toolbar = (
    <ViewToolbar>
      <SegmentedControl aria-label="Cluster view" value={choice} onChange={setChoice} options={clusterViewOptions} />
      <Spacer />
      <Button variant="secondary" size="sm" onClick={() => openTab(connectionId, { kind: "admin", section: "definitions" })}>
        Export definitions
      </Button>
      <Button variant="secondary" size="sm" onClick={() => openTab(connectionId, { kind: "topology" })}>
        Topology
      </Button>
    </ViewToolbar>
  );

  const overview = live.overview.data;
  if (overview === undefined) {
    return (
      <div data-slot="cluster-overview" className="flex h-full min-h-0 w-full flex-col">
        {toolbar}
        {live.overview.error !== null ? <ErrorState error={live.overview.error} onRetry={() => void live.overview.refresh()} /> : <LoadingState />}
      </div>
    );
  }

  const nodesSection = (
    <>
      <SectionBar count={nodes.length}>Nodes</SectionBar>
      <NodesTable rows={nodes} onOpen={(node) => openTab(connectionId, { kind: "nodes", focus: node.name })} />
    </>
  );
  return (
    <div data-slot="cluster-overview" className="flex h-full min-h-0 w-full flex-col">
      {toolbar}
      {nodeProblems
        .filter((problem) => problem.severity === "crit")
        .map((problem) => (
          <Banner
            key={problem.id}
            tone="crit"
            actions={
              <Button variant="secondary" size="sm" onClick={() => openTab(connectionId, { kind: "nodes", focus: problem.object })}>
                Nodes
              </Button>
            }
          >
            <b>{shortNodeName(problem.object)}</b>
            {nodeBannerText(problem)}
          </Banner>
        ))}
      {deadLetters ? (
        <Banner
          tone="warn"
          actions={
            <Button
              variant="secondary"
              size="sm"
              onClick={() => openTab(connectionId, { kind: "queue", vhost: deadLetters.first.vhost, name: deadLetters.first.name, view: "messages" })}
            >
              Open
            </Button>
          }
        >
          <span data-slot="dead-letter-banner">
            <b>{deadLetters.summary}</b> {deadLetters.names}
          </span>
        </Banner>
      ) : null}
      <div className="flex min-h-0 flex-1">
        <div className="min-h-0 min-w-0 flex-1 overflow-y-auto">
          {choice === "overview" ? (
            <>
              <OverviewTiles connectionId={connectionId} overview={overview} />
              <OverviewCharts overview={overview} />
              {nodesSection}
              <SectionBar>Largest queues</SectionBar>
              <LargestQueues connectionId={connectionId} rows={live.topQueues.data ?? []} />
            </>
          ) : (
            nodesSection
          )}
        </div>
        <ClusterInspector
          connectionId={connectionId}
          overview={overview}
          nodes={nodes}
          problems={problems}
          nodeProblemCount={nodeProblems.length}
          withoutConsumers={inputs ? queuesWithoutConsumers(inputs.queues) : 0}
        />
      </div>
    </div>
  );
}

function OverviewTiles({ connectionId, overview }: { connectionId: string; overview: OverviewAnswer }) {
  const queues = overview.queue_totals ?? {};
  const totals = overview.object_totals ?? {};
  const stats = overview.message_stats ?? {};
  const openQueues = () => openTab(connectionId, { kind: "queues" });
  return (
    <TileRow
      items={[
        { label: "Ready", value: formatCompact(queues.messages_ready), detail: "across all queues", title: "Open queues", onClick: openQueues },
        { label: "Unacked", value: formatCompact(queues.messages_unacknowledged), detail: "delivered, not acked", title: "Open queues", onClick: openQueues },
        { label: "Publish", value: formatRate(stats.publish_details?.rate), detail: `confirm ${formatRate(stats.confirm_details?.rate)}` },
        { label: "Deliver", value: formatRate(stats.deliver_get_details?.rate), detail: `ack ${formatRate(stats.ack_details?.rate)}` },
        {
          label: "Connections",
          value: formatInt(totals.connections),
          detail: `${formatInt(totals.channels)} channels`,
          title: "Open connections",
          onClick: () => openTab(connectionId, { kind: "connections" }),
        },
        { label: "Queues", value: formatInt(totals.queues), detail: `${formatInt(totals.exchanges)} exchanges`, title: "Open queues", onClick: openQueues },
      ]}
    />
  );
}

function ChartBlock({ title, unit, series, format, label }: { title: string; unit: string; series: ChartSeries[]; format: (value: number) => string; label: string }) {
  return (
    <div className="min-w-0 flex-1 px-3 py-2">
      <div className="mb-1 flex items-baseline gap-2 text-xs">
        <span className="font-semibold text-fg-2">{title}</span>
        <span className="text-fg-3">{unit}</span>
      </div>
      <TimeSeriesChart height={120} series={series} format={format} label={label} />
    </div>
  );
}

function OverviewCharts({ overview }: { overview: OverviewAnswer }) {
  const narrow = useWindowWidth() < 1180;
  const queues = overview.queue_totals;
  const stats = overview.message_stats;
  return (
    <div data-slot="overview-charts" className={narrow ? "flex flex-col" : "flex"}>
      <ChartBlock
        title="Queued messages"
        unit="all queues"
        label="Queued messages, last 10 minutes"
        format={formatCompact}
        series={[
          { label: "Ready", color: "s1", points: seriesPoints(queues?.messages_ready_details) },
          { label: "Unacked", color: "s2", points: seriesPoints(queues?.messages_unacknowledged_details) },
        ]}
      />
      <ChartBlock
        title="Message rates"
        unit="msg/s"
        label="Message rates, last 10 minutes"
        format={formatRate}
        series={[
          { label: "Publish", color: "s1", points: ratePoints(stats?.publish_details) },
          { label: "Deliver", color: "s2", points: ratePoints(stats?.deliver_get_details) },
          { label: "Ack", color: "s3", points: ratePoints(stats?.ack_details) },
        ]}
      />
    </div>
  );
}

const largestColumns: Column<QueueRow>[] = [
  { id: "queue", header: "queue", cell: (row) => row.name },
  { id: "vhost", header: "vhost", width: 110, cell: (row) => <Faint>{row.vhost}</Faint> },
  {
    id: "state",
    header: "state",
    width: 136,
    cell: (row) => {
      const badge = queueStateBadge(row);
      return <ToneLabel tone={badge.tone}>{badge.label}</ToneLabel>;
    },
  },
  { id: "ready", header: "ready", width: 72, align: "right", cell: (row) => <CountCell n={row.messages_ready} /> },
  { id: "in", header: "in", width: 60, align: "right", cell: (row) => <RateCell rate={row.message_stats?.publish_details?.rate} /> },
  { id: "out", header: "out", width: 60, align: "right", cell: (row) => <RateCell rate={row.message_stats?.deliver_get_details?.rate} /> },
];

const queueKey = (row: QueueRow) => `${row.vhost}\u0000${row.name}`;

function LargestQueues({ connectionId, rows }: { connectionId: string; rows: readonly QueueRow[] }) {
  return (
    <DataTable
      aria-label="Largest queues"
      rows={rows}
      columns={largestColumns}
      rowKey={queueKey}
      onOpen={(row) => openTab(connectionId, { kind: "queue", vhost: row.vhost, name: row.name })}
      empty="No queues yet."
    />
  );
}
