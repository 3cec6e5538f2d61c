import { formatRate } from "../../kit/format";
import { CountCell } from "../../kit/list";
import type { Column } from "../../kit/table";
import { MissingValue, ToneLabel } from "../../kit/ToneLabel";
import { TagCodes } from "../shared/TagCodes";
import { clusterStateLook, vhostDescription, type VhostRow } from "./vhostRows";

/** A row with the number of queues in it, once known. */
export interface VhostTableRow extends VhostRow {
  queues: number | undefined;
}

export function ClusterState({ state }: { state: Record<string, string> | undefined }) {
  const { tone, text } = clusterStateLook(state);
  return <ToneLabel tone={tone}>{text}</ToneLabel>;
}

const publishRate = (row: VhostRow) => row.v.message_stats?.publish_details?.rate;
const deliverRate = (row: VhostRow) => row.v.message_stats?.deliver_get_details?.rate;

export const vhostColumns: readonly Column<VhostTableRow>[] = [
  { id: "name", header: "name", width: 150, cell: (row) => row.name, sortValue: (row) => row.name },
  {
    id: "description",
    header: "description",
    width: 180,
    mono: false,
    cell: (row) => vhostDescription(row.v) || <MissingValue />,
    sortValue: (row) => vhostDescription(row.v),
  },
  { id: "queueType", header: "queue type", width: 96, cell: (row) => row.queueType, sortValue: (row) => row.queueType },
  {
    id: "queues",
    header: "queues",
    width: 72,
    align: "right",
    cell: (row) => (row.queues === undefined ? <MissingValue /> : <CountCell n={row.queues} />),
    sortValue: (row) => row.queues,
  },
  { id: "ready", header: "ready", width: 84, align: "right", cell: (row) => <CountCell n={row.v.messages_ready} />, sortValue: (row) => row.v.messages_ready },
  {
    id: "unacked",
    header: "unacked",
    width: 90,
    align: "right",
    cell: (row) => <CountCell n={row.v.messages_unacknowledged} />,
    sortValue: (row) => row.v.messages_unacknowledged,
  },
  { id: "total", header: "total", width: 90, align: "right", cell: (row) => <CountCell n={row.v.messages} />, sortValue: (row) => row.v.messages },
  { id: "tags", header: "tags", width: 140, cell: (row) => <TagCodes tags={row.tags} /> },
  { id: "publish", header: "publish", width: 90, align: "right", cell: (row) => formatRate(publishRate(row)), sortValue: publishRate },
  { id: "deliver", header: "deliver", width: 90, align: "right", cell: (row) => formatRate(deliverRate(row)), sortValue: deliverRate },
  { id: "clusterState", header: "cluster state", width: 140, mono: false, cell: (row) => <ClusterState state={row.v.cluster_state} /> },
];
