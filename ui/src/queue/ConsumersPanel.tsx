// Who consumes the queue: its consumers as the queue object lists them.
import { Users } from "lucide-react";
import { useMemo } from "react";
import { formatPercent } from "../kit/format";
import { EmptyState } from "../kit/states";
import { DataTable, type Column } from "../kit/table";
import { MissingValue } from "../kit/ToneLabel";
import { openTab } from "../shell/tabs/openTab";
import { consumerAck, consumerArguments, consumerKey, consumerPeer, consumerPrefetch, consumerStatus } from "./consumerRules";
import type { ConsumerDetails, QueueObject } from "./queueObject";

export interface ConsumersPanelProps {
  connectionId: string;
  queue: QueueObject;
  deadLetterMode: boolean;
}

function consumerColumns(connectionId: string): Column<ConsumerDetails>[] {
  return [
    { id: "consumer_tag", header: "consumer_tag", width: 260, cell: (row) => row.consumer_tag ?? <MissingValue />, sortValue: (row) => row.consumer_tag },
    {
      id: "channel",
      header: "channel",
      width: 300,
      sortValue: (row) => row.channel_details?.name,
      cell: (row) => {
        const channel = row.channel_details?.name;
        if (!channel) return <MissingValue />;
        const connection = row.channel_details?.connection_name;
        if (!connection) return channel;
        return (
          <button
            type="button"
            title="Show the connection"
            className="cursor-pointer text-accent-text hover:underline"
            onClick={() => openTab(connectionId, { kind: "connections", focus: connection })}
          >
            {channel}
          </button>
        );
      },
    },
    { id: "peer", header: "peer", width: 150, cell: (row) => consumerPeer(row) ?? <MissingValue /> },
    { id: "user", header: "user", width: 100, cell: (row) => row.channel_details?.user ?? <MissingValue />, sortValue: (row) => row.channel_details?.user },
    { id: "ack", header: "ack", width: 72, cell: consumerAck, sortValue: consumerAck },
    {
      id: "prefetch",
      header: "prefetch",
      width: 76,
      align: "right",
      cell: consumerPrefetch,
      // Unlimited sorts above every limit.
      sortValue: (row) => (typeof row.prefetch_count === "number" && row.prefetch_count > 0 ? row.prefetch_count : Number.MAX_SAFE_INTEGER),
    },
    { id: "exclusive", header: "exclusive", width: 80, cell: (row) => String(row.exclusive === true) },
    { id: "status", header: "status", width: 110, cell: consumerStatus, sortValue: consumerStatus },
    { id: "arguments", header: "arguments", width: 220, cell: (row) => consumerArguments(row) ?? <MissingValue /> },
  ];
}

export default function ConsumersPanel({ connectionId, queue, deadLetterMode }: ConsumersPanelProps) {
  const rows = queue.consumer_details ?? [];
  const columns = useMemo(() => consumerColumns(connectionId), [connectionId]);
  if (rows.length === 0) {
    return (
      <EmptyState icon={Users} title="No consumers">
        {deadLetterMode
          ? "Dead letter queues usually have none. Inspect the messages, fix the consumer, then replay."
          : "Messages pile up until a client calls basic.consume on this queue."}
      </EmptyState>
    );
  }
  return (
    <div data-slot="queue-consumers" className="flex min-h-0 flex-1 flex-col">
      <div className="flex h-8 shrink-0 items-center gap-1 px-3 text-sm text-fg-2">
        <b className="font-medium text-fg">{rows.length}</b> consumers
        {typeof queue.consumer_utilisation === "number" ? <span> · {formatPercent(queue.consumer_utilisation)} utilisation</span> : null}
      </div>
      <DataTable
        aria-label="Consumers"
        className="min-h-0 flex-1"
        rows={rows}
        columns={columns}
        rowKey={consumerKey}
        rowTone={(row) => (row.active === false ? "muted" : null)}
      />
    </div>
  );
}
