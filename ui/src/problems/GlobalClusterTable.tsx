// The all-clusters table: every saved profile, grouped by environment, with its status and figures.
import type { KeyboardEvent } from "react";
import type { UiSession } from "../data/connectionsStore";
import type { ConnectionSummary } from "../data/profiles";
import { Button } from "../kit/Button";
import { cn, dataFont } from "../kit/cn";
import { ConnectionBadge } from "../kit/ConnectionBadge";
import { connectionColor, environmentOptions } from "../kit/connectionColor";
import { formatCompact, formatInt, formatRate } from "../kit/format";
import { seriesPoints } from "../kit/chart";
import { MissingValue, ToneLabel } from "../kit/ToneLabel";
import type { CrossClusterEntry } from "./crossCluster";
import { clusterHealth, deliverRate, publishRate, sparklinePoints, type GlobalReport } from "./globalFigures";
import { finiteOrNull, nodeProblems, type NodeRecord } from "./problemRules";

const columns: readonly { label: string; width: number; right?: boolean }[] = [
  { label: "connection", width: 172 },
  { label: "status", width: 100 },
  { label: "cluster", width: 112 },
  { label: "version", width: 64 },
  { label: "nodes", width: 52 },
  { label: "publish", width: 64, right: true },
  { label: "deliver", width: 64, right: true },
  { label: "ready", width: 64, right: true },
  { label: "unacked", width: 60, right: true },
  { label: "conns", width: 52, right: true },
  { label: "problems", width: 64, right: true },
  { label: "queue depth", width: 100 },
];

export interface ClusterRowState {
  profile: ConnectionSummary;
  session: UiSession | undefined;
  connecting: boolean;
  connectError: string | undefined;
  report: GlobalReport | null;
  problems: readonly CrossClusterEntry[];
}

const cell = "h-7 truncate px-2 align-middle";

function Value({ text }: { text: string | null }) {
  return text === null || text === "–" ? <MissingValue /> : <>{text}</>;
}

function NodeBars({ nodes }: { nodes: readonly NodeRecord[] }) {
  return (
    <span className="inline-flex items-end gap-0.5" data-slot="node-bars">
      {nodes.map((node, index) => {
        const problems = nodeProblems(node);
        const tone = problems.some((p) => p.severity === "crit") ? "bg-danger" : problems.length > 0 ? "bg-warn" : "bg-ok";
        const name = typeof node.name === "string" ? node.name : "";
        return <span key={`${name}:${index}`} title={name} aria-label={name} className={cn("inline-block h-3.5 w-1.5 rounded-xs", tone)} />;
      })}
    </span>
  );
}

function Sparkline({ name, history }: { name: string; history: unknown }) {
  const points = sparklinePoints(seriesPoints(history as Parameters<typeof seriesPoints>[0]));
  if (points === null) return <MissingValue />;
  return (
    <svg role="img" aria-label={`${name} queue depth, last 5 minutes`} width={100} height={20} viewBox="0 0 100 20" className="text-accent-text">
      <polyline points={points} fill="none" stroke="currentColor" strokeWidth={1.25} vectorEffect="non-scaling-stroke" />
    </svg>
  );
}

function StatusCell({ row, onConnect }: { row: ClusterRowState; onConnect: () => void }) {
  if (!row.session && !row.connecting) {
    return (
      <Button
        variant="secondary"
        size="sm"
        onClick={(event) => {
          event.stopPropagation();
          onConnect();
        }}
      >
        Connect
      </Button>
    );
  }
  if (!row.session) return <ToneLabel tone="info">Connecting</ToneLabel>;
  const health = clusterHealth(row.report);
  return <ToneLabel tone={health.tone}>{health.label}</ToneLabel>;
}

function ProfileRow({ row, onConnect, onOpen }: { row: ClusterRowState; onConnect: () => void; onOpen: () => void }) {
  const { profile, session, report } = row;
  const data = report?.data ?? null;
  const overview = data?.overview;
  const connected = Boolean(session);
  const color = connectionColor(profile.id, profile.color);
  const number = (value: unknown, format: (value: number) => string) => {
    const figure = finiteOrNull(value);
    return figure === null ? null : format(figure);
  };
  const critical = row.problems.some((entry) => entry.problem.severity === "crit");
  const problemTone = critical ? "text-danger" : row.problems.length > 0 ? "text-warn" : "text-fg-3";
  const onKeyDown = (event: KeyboardEvent) => {
    if (connected && event.key === "Enter" && event.target === event.currentTarget) onOpen();
  };
  return (
    <tr
      data-slot="cluster-row"
      data-connection={profile.id}
      title={row.connectError}
      tabIndex={connected ? 0 : undefined}
      onClick={connected ? onOpen : undefined}
      onKeyDown={onKeyDown}
      className={cn("border-b border-line-soft", connected && "cursor-pointer hover:bg-hover focus-visible:bg-hover focus-visible:outline-none")}
    >
      <td className={cell}>
        <span className="flex min-w-0 items-center gap-2">
          <ConnectionBadge name={profile.name} color={color} />
          <span className="truncate">{profile.name}</span>
        </span>
      </td>
      <td className={cell}>
        <StatusCell row={row} onConnect={onConnect} />
      </td>
      <td className={cn(cell, dataFont)}>
        <Value text={typeof overview?.cluster_name === "string" ? overview.cluster_name : (session?.clusterName ?? null)} />
      </td>
      <td className={cn(cell, dataFont)}>
        <Value text={typeof overview?.rabbitmq_version === "string" ? overview.rabbitmq_version : (session?.serverVersion ?? null)} />
      </td>
      <td className={cell}>{data ? <NodeBars nodes={data.inputs.nodes} /> : <MissingValue />}</td>
      <td className={cn(cell, dataFont, "text-right")}>
        <Value text={overview ? number(publishRate(overview), formatRate) : null} />
      </td>
      <td className={cn(cell, dataFont, "text-right")}>
        <Value text={overview ? number(deliverRate(overview), formatRate) : null} />
      </td>
      <td className={cn(cell, dataFont, "text-right")}>
        <Value text={number(overview?.queue_totals?.messages_ready, formatCompact)} />
      </td>
      <td className={cn(cell, dataFont, "text-right")}>
        <Value text={number(overview?.queue_totals?.messages_unacknowledged, formatCompact)} />
      </td>
      <td className={cn(cell, dataFont, "text-right")}>
        <Value text={number(overview?.object_totals?.connections, formatInt)} />
      </td>
      <td className={cn(cell, dataFont, "text-right", problemTone)}>
        {connected && report ? formatInt(row.problems.length) : <MissingValue />}
      </td>
      <td className={cell}>
        <Sparkline name={profile.name} history={overview?.queue_totals?.messages_details} />
      </td>
    </tr>
  );
}

export function GlobalClusterTable({
  rows,
  onConnect,
  onOpen,
}: {
  rows: readonly ClusterRowState[];
  onConnect: (connectionId: string) => void;
  onOpen: (connectionId: string) => void;
}) {
  const width = columns.reduce((sum, column) => sum + column.width, 0);
  return (
    <table aria-label="Clusters" className="table-fixed border-collapse text-sm" style={{ width }}>
      <colgroup>
        {columns.map((column) => (
          <col key={column.label} style={{ width: column.width }} />
        ))}
      </colgroup>
      <thead>
        <tr className="border-b border-line text-xs text-fg-3">
          {columns.map((column) => (
            <th key={column.label} scope="col" className={cn("h-7 truncate px-2 font-medium", column.right ? "text-right" : "text-left")}>
              {column.label}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {environmentOptions.map((environment) => {
          const members = rows.filter((row) => row.profile.environment === environment.id);
          if (members.length === 0) return null;
          return [
            <tr key={`env:${environment.id}`} data-slot="environment-row" className="border-b border-line bg-panel">
              <th scope="rowgroup" colSpan={columns.length} className="h-7 px-2 text-left text-xs font-semibold text-fg-2">
                {environment.label} <span className="font-normal text-fg-3">{members.length}</span>
              </th>
            </tr>,
            ...members.map((row) => (
              <ProfileRow key={row.profile.id} row={row} onConnect={() => onConnect(row.profile.id)} onOpen={() => onOpen(row.profile.id)} />
            )),
          ];
        })}
      </tbody>
    </table>
  );
}
