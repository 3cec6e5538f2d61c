// The queues and streams tabs: one virtual host's queues (or all of them), paged, filtered and
// sorted by the broker, narrowed further on the page, with several rows deleted at once.
import { Layers, Waves } from "lucide-react";
import { useMemo, useState, type KeyboardEvent } from "react";
import { apiPaths } from "../../data/apiPaths";
import { Button } from "../../kit/Button";
import { FilterInput } from "../../kit/FilterInput";
import { ListCount, Pager, ToggleButton, copyText } from "../../kit/list";
import type { MenuEntry } from "../../kit/menus";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { EmptyState } from "../../kit/states";
import { DataTable } from "../../kit/table";
import { Spacer, ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { openDialog } from "../../shell/dialogs/dialogStore";
import { openTab } from "../../shell/tabs/openTab";
import type { TabViewProps } from "../../shell/tabs/tabViews";
import { isTextEntry } from "../../shell/shortcuts";
import { ListBody } from "../shared/ListBody";
import { ListLayout } from "../shared/ListLayout";
import { queueSortFields } from "../shared/listQuery";
import { useReadOnly } from "../shared/useReadOnly";
import { useServerList } from "../shared/useServerList";
import { deleteQueues } from "./deleteQueues";
import { queueListColumns } from "./queueColumns";
import { QueueInspector, SelectionInspector } from "./QueueInspector";
import {
  hasReadyMessages,
  narrowingActive,
  narrowQueues,
  purgeOnDelete,
  queueCountStrip,
  queueKey,
  typeChoiceSort,
  type QueueRow,
  type QueueTypeChoice,
} from "./queueRows";

const columnsRequested =
  "name,vhost,type,state,durable,auto_delete,exclusive,messages,messages_ready,messages_unacknowledged,consumers,message_stats.publish_details.rate,message_stats.deliver_get_details.rate,message_stats.ack_details.rate,policy,arguments,memory,node,leader";

const typeOptions: { value: QueueTypeChoice; label: string }[] = [
  { value: "all", label: "All" },
  { value: "classic", label: "classic" },
  { value: "quorum", label: "quorum" },
  { value: "stream", label: "stream" },
];

export default function QueuesView({ tab, shown }: TabViewProps) {
  if (!tab.connection) return <EmptyState title="No connection">This tab is not on a connection.</EmptyState>;
  return (
    <Queues
      key={tab.kind}
      connectionId={tab.connection.id}
      tabId={tab.id}
      streams={tab.kind === "streams"}
      vhost={tab.vhost}
      focus={typeof tab.focus === "string" ? tab.focus : null}
      shown={shown}
    />
  );
}

function Queues({
  connectionId,
  tabId,
  streams,
  vhost,
  focus,
  shown,
}: {
  connectionId: string;
  tabId: string;
  streams: boolean;
  vhost: string | null;
  focus: string | null;
  shown: boolean;
}) {
  const readOnly = useReadOnly(connectionId);
  const noun = streams ? "streams" : "queues";
  const [type, setType] = useState<QueueTypeChoice>(streams ? "stream" : "all");
  const [withMessages, setWithMessages] = useState(false);
  const [withoutConsumers, setWithoutConsumers] = useState(false);
  const state = useServerList<QueueRow>({
    connectionId,
    scope: `queues:${tabId}`,
    base: apiPaths.queues(vhost),
    columns: columnsRequested,
    fields: queueSortFields,
    initialSort: streams ? { column: "type", desc: true } : { column: "total", desc: true },
    shown,
    resetOn: type,
  });
  const { list } = state;
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());

  const narrowing = useMemo(() => ({ type, withMessages, withoutConsumers }), [type, withMessages, withoutConsumers]);
  const rows = useMemo(() => narrowQueues(list.rows, narrowing), [list.rows, narrowing]);
  const chosen = useMemo(() => rows.filter((row) => selected.has(queueKey(row))), [rows, selected]);
  const revealKey = useMemo(() => {
    if (focus === null) return null;
    const row = rows.find((entry) => entry.name === focus && (vhost === null || entry.vhost === vhost));
    return row ? queueKey(row) : null;
  }, [rows, focus, vhost]);

  const chooseType = (next: QueueTypeChoice) => {
    setType(next);
    const sort = typeChoiceSort(next);
    if (sort) state.setSort(sort);
  };
  const open = (row: QueueRow, view?: string) => openTab(connectionId, { kind: "queue", vhost: row.vhost, name: row.name, ...(view ? { view } : {}) });
  const remove = async (targets: readonly QueueRow[]) => {
    if (await deleteQueues(connectionId, targets)) setSelected(new Set());
  };
  const dialogContext = (row: QueueRow) => ({ connectionId, vhost: row.vhost, name: row.name });

  const menu = (row: QueueRow, selection: Set<string>): MenuEntry[] => {
    const targets = rows.filter((entry) => selection.has(queueKey(entry)));
    if (targets.length > 1) {
      return [
        { heading: `${targets.length} queues` },
        { label: "Copy names", onSelect: () => void copyText(targets.map((entry) => entry.name).join("\n"), "Names") },
        { separator: true },
        { label: `Delete ${targets.length} queues…`, danger: true, disabled: readOnly, onSelect: () => void remove(targets) },
      ];
    }
    const movable = !readOnly && hasReadyMessages(row);
    return [
      { heading: row.name },
      { label: "Open", shortcut: "Enter", onSelect: () => open(row) },
      { label: "Open messages", onSelect: () => open(row, "messages") },
      { separator: true },
      { label: "Move messages…", disabled: !movable, onSelect: () => openDialog("move-messages", dialogContext(row)) },
      { label: "Copy name", onSelect: () => void copyText(row.name) },
      { separator: true },
      { label: "Purge…", danger: true, disabled: !movable, onSelect: () => openDialog("purge-queue", dialogContext(row)) },
      { label: "Delete queue…", danger: true, disabled: readOnly, onSelect: () => openDialog("delete-queue", dialogContext(row)) },
    ];
  };

  // Delete only ever opens the purge dialog, whose own confirmation guards it.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Delete" || isTextEntry(event.target as Element)) return;
    if (!purgeOnDelete(chosen, readOnly)) return;
    event.preventDefault();
    openDialog("purge-queue", dialogContext(chosen[0]));
  };

  const strip = queueCountStrip({
    narrowing,
    shown: rows.length,
    pageRows: list.rows.length,
    filtered: list.info.filtered,
    total: list.info.total,
    filterText: state.settledFilter,
    vhost,
  });
  // The streams tab's own type narrowing is what the tab is, not a choice to clear.
  const filtering = state.settledFilter.trim() !== "" || withMessages || withoutConsumers || (!streams && narrowingActive(narrowing));
  const inspector =
    chosen.length > 1 ? (
      <SelectionInspector count={chosen.length} noun={noun} />
    ) : chosen.length === 1 ? (
      <QueueInspector
        connectionId={connectionId}
        queue={chosen[0]}
        readOnly={readOnly}
        shown={shown}
        onDelete={() => openDialog("delete-queue", dialogContext(chosen[0]))}
      />
    ) : null;

  return (
    <ListLayout
      slot="queues-view"
      toolbar={
        <ViewToolbar>
          <ViewTitle icon={streams ? Waves : Layers} name={streams ? "Streams" : "Queues"} kind={vhost === null ? "all vhosts" : `vhost ${vhost}`} />
          <FilterInput className="min-w-28 shrink" value={state.filter} onChange={state.setFilter} placeholder="Filter by name (regex ok)" />
          {streams ? null : <SegmentedControl className="shrink-0" aria-label="Queue type" value={type} onChange={chooseType} options={typeOptions} />}
          <ToggleButton className="shrink-0" pressed={withMessages} onToggle={setWithMessages} title="Only queues holding messages on this page">
            With messages
          </ToggleButton>
          <ToggleButton className="shrink-0" pressed={withoutConsumers} onToggle={setWithoutConsumers} title="Only queues without consumers on this page">
            Without consumers
          </ToggleButton>
          <Spacer />
          {readOnly ? null : (
            <Button
              variant="secondary"
              size="sm"
              className="shrink-0"
              onClick={() => openDialog("create-queue", { connectionId, ...(vhost === null ? {} : { vhost }), ...(streams ? { data: { type: "stream" } } : {}) })}
            >
              {streams ? "New stream" : "New queue"}
            </Button>
          )}
        </ViewToolbar>
      }
      count={
        <ListCount
          count={strip.count}
          noun={noun}
          scope={strip.scope}
          pager={<Pager page={state.page} pageCount={list.info.pageCount} onPage={state.setPage} />}
        />
      }
      inspector={inspector}
    >
      <ListBody list={list}>
        <div className="flex min-h-0 flex-1 flex-col" onKeyDown={onKeyDown}>
          <DataTable
            aria-label={streams ? "Streams" : "Queues"}
            className="flex-1"
            rows={rows}
            columns={queueListColumns(streams, vhost !== null)}
            rowKey={queueKey}
            multi
            selected={selected}
            onSelectionChange={setSelected}
            selectFirst
            reveal={revealKey}
            manualSort
            sort={state.sort}
            onSortChange={state.requestSort}
            onOpen={open}
            menu={menu}
            empty={filtering ? `No ${noun} match. Clear the filter or the toggles.` : `No ${noun} here yet.`}
          />
        </div>
      </ListBody>
    </ListLayout>
  );
}
