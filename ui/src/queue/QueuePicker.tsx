// The destination list of the move dialog: the virtual host's queues matching the search, the source
// left out, one to choose.
import { useDeferredValue, useMemo } from "react";
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { useLive } from "../data/liveCache";
import { withQuery } from "../data/query";
import { formatInt } from "../kit/format";
import { DataTable, type Column } from "../kit/table";

interface PickerQueue {
  name: string;
  type?: string;
  messages_ready?: number;
}

interface PickerAnswer {
  items?: PickerQueue[];
}

const columns: Column<PickerQueue>[] = [
  { id: "name", header: "name", cell: (queue) => queue.name, sortValue: (queue) => queue.name },
  { id: "type", header: "type", cell: (queue) => <span className="text-fg-3">{queue.type}</span>, width: 80 },
  {
    id: "ready",
    header: "ready",
    cell: (queue) => formatInt(queue.messages_ready),
    sortValue: (queue) => queue.messages_ready ?? 0,
    width: 80,
    align: "right",
  },
];

const queueName = (queue: PickerQueue) => queue.name;

export interface QueuePickerProps {
  connectionId: string;
  vhost: string;
  source: string;
  search: string;
  chosen: string;
  onChoose: (queue: string) => void;
}

export function QueuePicker({ connectionId, vhost, source, search, chosen, onChoose }: QueuePickerProps) {
  const term = useDeferredValue(search.trim());
  const queues = useLive<PickerAnswer>(
    `${connectionId}:queues:${vhost}:move-picker:${term}`,
    () =>
      brokerApi(connectionId).get<PickerAnswer>(
        withQuery(apiPaths.queues(vhost), { columns: "name,type,messages_ready", page: 1, page_size: 200, name: term, sort: "name" }),
      ),
    { interval: 0 },
  );
  const rows = useMemo(() => (queues.data?.items ?? []).filter((queue) => queue.name !== source), [queues.data, source]);
  const selected = useMemo(() => new Set(chosen === "" ? [] : [chosen]), [chosen]);
  const empty = queues.loading ? "Loading…" : (queues.error ?? "No queue matches.");
  return (
    <div className="h-48 overflow-hidden rounded-md border border-line">
      <DataTable
        rows={rows}
        columns={columns}
        rowKey={queueName}
        selected={selected}
        onSelectionChange={(keys, key) => {
          const picked = key ?? [...keys][0];
          if (picked !== undefined) onChoose(picked);
        }}
        rowNumbers={false}
        empty={empty}
        className="h-full"
        aria-label="Queues"
      />
    </div>
  );
}
