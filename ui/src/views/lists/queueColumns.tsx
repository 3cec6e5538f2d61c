// The columns of the queues and streams lists.
import { CountCell, RateCell } from "../../kit/list";
import { formatBytes, formatInt, shortNodeName } from "../../kit/format";
import type { Column } from "../../kit/table";
import { ToneLabel } from "../../kit/ToneLabel";
import { queueStateBadge } from "../../problems";
import { Chips, Faint } from "../shared/cells";
import { queueFeatureChips, queueType, type QueueRow } from "./queueRows";

const state: Column<QueueRow> = {
  id: "state",
  header: "state",
  width: 150,
  cell: (row) => {
    const badge = queueStateBadge(row);
    return <ToneLabel tone={badge.tone}>{badge.label}</ToneLabel>;
  },
};
const name: Column<QueueRow> = { id: "name", header: "name", cell: (row) => row.name };
const vhost: Column<QueueRow> = { id: "vhost", header: "vhost", width: 130, cell: (row) => <Faint>{row.vhost}</Faint> };
const type: Column<QueueRow> = { id: "type", header: "type", width: 78, cell: (row) => queueType(row) };
const ready: Column<QueueRow> = {
  id: "ready",
  header: "ready",
  width: 84,
  align: "right",
  // A stream keeps its messages after reading, so its "ready" count is no backlog.
  cell: (row) => (row.type === "stream" ? <Faint>{formatInt(row.messages_ready)}</Faint> : <CountCell n={row.messages_ready} />),
};
const unacked: Column<QueueRow> = { id: "unacked", header: "unacked", width: 84, align: "right", cell: (row) => <CountCell n={row.messages_unacknowledged} /> };
const total: Column<QueueRow> = { id: "total", header: "total", width: 84, align: "right", cell: (row) => <CountCell n={row.messages} /> };
const rateIn: Column<QueueRow> = { id: "in", header: "in", width: 76, align: "right", cell: (row) => <RateCell rate={row.message_stats?.publish_details?.rate} /> };
const rateOut: Column<QueueRow> = { id: "out", header: "out", width: 76, align: "right", cell: (row) => <RateCell rate={row.message_stats?.deliver_get_details?.rate} /> };
const consumers: Column<QueueRow> = { id: "consumers", header: "consumers", width: 92, align: "right", cell: (row) => <CountCell n={row.consumers} /> };
const node: Column<QueueRow> = { id: "node", header: "node", width: 150, cell: (row) => <Faint>{shortNodeName(row.node)}</Faint> };
const leader: Column<QueueRow> = { id: "leader", header: "leader", width: 150, cell: (row) => <Faint>{shortNodeName(row.leader ?? row.node)}</Faint> };
const memory: Column<QueueRow> = { id: "memory", header: "memory", width: 84, align: "right", cell: (row) => <Faint>{formatBytes(row.memory)}</Faint> };
const features: Column<QueueRow> = { id: "features", header: "features", width: 170, cell: (row) => <Chips chips={queueFeatureChips(row)} /> };

const queueColumns = [state, name, vhost, type, ready, unacked, rateIn, rateOut, consumers, node, features];
const streamColumns = [state, name, vhost, total, rateIn, rateOut, consumers, leader, memory, features];
const withoutVhost = (columns: Column<QueueRow>[]) => columns.filter((column) => column.id !== "vhost");

const tables = {
  queues: { all: queueColumns, oneVhost: withoutVhost(queueColumns) },
  streams: { all: streamColumns, oneVhost: withoutVhost(streamColumns) },
};

/** The columns of a list; one virtual host's list leaves the vhost column out. Kept the same arrays. */
export function queueListColumns(streams: boolean, oneVhost: boolean): Column<QueueRow>[] {
  const table = streams ? tables.streams : tables.queues;
  return oneVhost ? table.oneVhost : table.all;
}
