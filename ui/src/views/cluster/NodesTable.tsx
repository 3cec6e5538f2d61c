// The table of a cluster's nodes with their resources, shared by the overview and the nodes tab.
import { CodeTag } from "../../kit/CodeTag";
import { cn } from "../../kit/cn";
import { formatBytes, formatDuration, formatInt } from "../../kit/format";
import { Meter } from "../../kit/Meter";
import { DataTable, type Column } from "../../kit/table";
import { MissingValue } from "../../kit/ToneLabel";
import { Faint } from "../shared/cells";
import { finiteOrNull } from "../../problems";
import { memoryShare, nodeAlarms, nodeHealth, pluginCount, type NodeRow } from "./nodeFacts";

/** A figure of a node record, null unless it is a finite number. */
const num = finiteOrNull;

const healthBar = { ok: "bg-ok", warn: "bg-warn", crit: "bg-danger" } as const;

const columns: Column<NodeRow>[] = [
  {
    id: "name",
    header: "node",
    width: 230,
    sortValue: (row) => row.name,
    cell: (row) => {
      const health = nodeHealth(row);
      return (
        <span className="flex min-w-0 items-center gap-2" data-health={health}>
          <span aria-hidden="true" className={cn("h-3 w-1 shrink-0 rounded-xs", healthBar[health])} />
          <span className="truncate">{row.name}</span>
        </span>
      );
    },
  },
  { id: "type", header: "type", width: 64, sortValue: (row) => row.type, cell: (row) => (row.type ? <Faint>{row.type}</Faint> : <MissingValue />) },
  {
    id: "mem",
    header: "memory",
    width: 250,
    sortValue: memoryShare,
    cell: (row) =>
      row.running === false ? (
        <MissingValue />
      ) : (
        <span className="inline-flex items-center">
          <Meter value={num(row.mem_used)} max={num(row.mem_limit)} tone={row.mem_alarm === true ? "crit" : undefined} />
          <span>{formatBytes(num(row.mem_used))}</span>
          <Faint>&nbsp;/ {formatBytes(num(row.mem_limit))}</Faint>
        </span>
      ),
  },
  {
    id: "disk",
    header: "disk free",
    width: 100,
    sortValue: (row) => num(row.disk_free),
    cell: (row) => (
      <span title={`Alarm below ${formatBytes(num(row.disk_free_limit))}`} className={row.disk_free_alarm === true ? "text-danger" : undefined}>
        {formatBytes(num(row.disk_free))}
      </span>
    ),
  },
  { id: "fd", header: "fds", width: 64, align: "right", sortValue: (row) => num(row.fd_used), cell: (row) => formatInt(num(row.fd_used)) },
  {
    id: "sockets",
    header: "sockets",
    width: 72,
    align: "right",
    sortValue: (row) => num(row.sockets_used),
    cell: (row) => formatInt(num(row.sockets_used)),
  },
  { id: "procs", header: "erlang procs", width: 100, align: "right", sortValue: (row) => row.proc_used, cell: (row) => formatInt(row.proc_used) },
  { id: "uptime", header: "uptime", width: 100, align: "right", sortValue: (row) => row.uptime, cell: (row) => <Faint>{formatDuration(row.uptime)}</Faint> },
  {
    id: "alarms",
    header: "alarms",
    width: 110,
    cell: (row) => {
      const alarms = nodeAlarms(row);
      if (alarms.length === 0) return <MissingValue />;
      return (
        <span className="inline-flex gap-1">
          {alarms.map((alarm) => (
            <CodeTag key={alarm} className="bg-danger/15 text-danger">
              {alarm}
            </CodeTag>
          ))}
        </span>
      );
    },
  },
  { id: "plugins", header: "plugins", width: 70, align: "right", sortValue: pluginCount, cell: (row) => pluginCount(row) },
];

const rowKey = (row: NodeRow) => row.name;

export function NodesTable({
  rows,
  selected,
  onSelect,
  onOpen,
  reveal,
  selectFirst = true,
  className,
}: {
  rows: readonly NodeRow[];
  selected?: ReadonlySet<string>;
  onSelect?: (selected: Set<string>) => void;
  onOpen?: (row: NodeRow) => void;
  reveal?: string | null;
  /** Off where the view picks the first selection itself. */
  selectFirst?: boolean;
  className?: string;
}) {
  return (
    <DataTable
      aria-label="Nodes"
      className={className}
      rows={rows}
      columns={columns}
      rowKey={rowKey}
      selected={selected}
      onSelectionChange={onSelect}
      onOpen={onOpen}
      selectFirst={selectFirst}
      reveal={reveal}
      defaultSort={{ column: "name", desc: false }}
      empty="No node answered."
    />
  );
}
