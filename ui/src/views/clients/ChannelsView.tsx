// The channels tab: the broker's open channels, paged, filtered and sorted by the broker, with the
// selected channel in the inspector. Channels are not closed from here.
import { Waypoints } from "lucide-react";
import { useMemo, useState } from "react";
import { apiPaths } from "../../data/apiPaths";
import { Button } from "../../kit/Button";
import { CodeTag } from "../../kit/CodeTag";
import { FactList } from "../../kit/FactList";
import { FilterInput } from "../../kit/FilterInput";
import { formatInt, formatRate } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { CountCell, ListCount, Pager, RateCell, copyText } from "../../kit/list";
import type { MenuEntry } from "../../kit/menus";
import { EmptyState } from "../../kit/states";
import { DataTable, type Column } from "../../kit/table";
import { ToneLabel, MissingValue } from "../../kit/ToneLabel";
import { ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { openTab } from "../../shell/tabs/openTab";
import type { TabViewProps } from "../../shell/tabs/tabViews";
import { Faint, InspectorSection, OrMissing } from "../shared/cells";
import { ListBody } from "../shared/ListBody";
import { ListLayout } from "../shared/ListLayout";
import { channelSortFields, literalFilter } from "../shared/listQuery";
import { useFocusFilter } from "../shared/useFocusFilter";
import { useServerList } from "../shared/useServerList";
import { channelConnectionName, channelMode, channelStateTone, type ChannelRow } from "./clientRows";

const columnsRequested =
  "name,number,connection_details,user,vhost,node,state,prefetch_count,global_prefetch_count,messages_unacknowledged,messages_unconfirmed,consumer_count,confirm,transactional,message_stats.publish_details.rate,message_stats.ack_details.rate,message_stats.deliver_get_details.rate";

const modeTitle = "C = publisher confirms, T = transactions";

function Prefetch({ count }: { count: number | undefined }) {
  return count ? <>{formatInt(count)}</> : <Faint>0</Faint>;
}

const columns: Column<ChannelRow>[] = [
  { id: "connection", header: "connection", width: 290, cell: (row) => channelConnectionName(row) },
  { id: "number", header: "channel", width: 64, align: "right", cell: (row) => row.number ?? <MissingValue /> },
  { id: "user", header: "user", width: 100, cell: (row) => row.user },
  { id: "vhost", header: "vhost", width: 110, cell: (row) => row.vhost },
  { id: "mode", header: "mode", title: modeTitle, width: 64, cell: (row) => channelMode(row) || <Faint>–</Faint> },
  { id: "state", header: "state", width: 96, cell: (row) => <ToneLabel tone={channelStateTone(row.state)}>{row.state ?? "–"}</ToneLabel> },
  { id: "prefetch", header: "prefetch", width: 82, align: "right", cell: (row) => <Prefetch count={row.prefetch_count} /> },
  { id: "unacked", header: "unacked", width: 82, align: "right", cell: (row) => <CountCell n={row.messages_unacknowledged} /> },
  { id: "unconfirmed", header: "unconfirmed", width: 100, align: "right", cell: (row) => <CountCell n={row.messages_unconfirmed} /> },
  { id: "consumers", header: "consumers", width: 92, align: "right", cell: (row) => <CountCell n={row.consumer_count} /> },
  { id: "publish", header: "publish", width: 82, align: "right", cell: (row) => <RateCell rate={row.message_stats?.publish_details?.rate} /> },
  { id: "deliver", header: "deliver", width: 82, align: "right", cell: (row) => <RateCell rate={row.message_stats?.deliver_get_details?.rate} /> },
  { id: "ack", header: "ack", width: 76, align: "right", cell: (row) => <RateCell rate={row.message_stats?.ack_details?.rate} /> },
];

const rowKey = (row: ChannelRow) => row.name;
const rowTone = (row: ChannelRow) => (row.state === "flow" ? "warn" : null);

export default function ChannelsView({ tab, shown }: TabViewProps) {
  if (!tab.connection) return <EmptyState title="No connection">This tab is not on a connection.</EmptyState>;
  return <Channels connectionId={tab.connection.id} connectionName={tab.connection.name} tabId={tab.id} focus={tab.focus} shown={shown} />;
}

function Channels({ connectionId, connectionName, tabId, focus, shown }: { connectionId: string; connectionName: string; tabId: string; focus: unknown; shown: boolean }) {
  const focusName = typeof focus === "string" && focus !== "" ? focus : null;
  const state = useServerList<ChannelRow>({
    connectionId,
    scope: `channels:${tabId}`,
    base: apiPaths.channels,
    columns: columnsRequested,
    fields: channelSortFields,
    initialSort: { column: "unacked", desc: true },
    initialFilter: focusName === null ? "" : literalFilter(focusName),
    shown,
  });
  useFocusFilter(focusName, state.setFilter);
  const { list } = state;
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const rows = list.rows;
  const inspected = useMemo(() => rows.find((row) => selected.has(row.name)) ?? null, [rows, selected]);

  const showConnection = (row: ChannelRow) => openTab(connectionId, { kind: "connections", focus: channelConnectionName(row) });
  const menu = (row: ChannelRow): MenuEntry[] => [
    { heading: row.name },
    { label: "Show connection", shortcut: "Enter", onSelect: () => showConnection(row) },
    { label: "Copy name", onSelect: () => void copyText(row.name) },
  ];

  return (
    <ListLayout
      slot="channels-view"
      toolbar={
        <ViewToolbar>
          <ViewTitle icon={Waypoints} name="Channels" kind={connectionName} />
          <FilterInput value={state.filter} onChange={state.setFilter} placeholder="Filter by connection (regex ok)" />
        </ViewToolbar>
      }
      count={
        <ListCount
          count={list.info.filtered}
          noun="channels"
          scope="mode C = publisher confirms, T = transactions"
          pager={<Pager page={state.page} pageCount={list.info.pageCount} onPage={state.setPage} />}
        />
      }
      inspector={inspected ? <ChannelInspector channel={inspected} onConnection={() => showConnection(inspected)} /> : null}
    >
      <ListBody list={list}>
        <DataTable
          aria-label="Channels"
          className="flex-1"
          rows={rows}
          columns={columns}
          rowKey={rowKey}
          rowTone={rowTone}
          selected={selected}
          onSelectionChange={setSelected}
          selectFirst
          manualSort
          sort={state.sort}
          onSortChange={state.requestSort}
          onOpen={showConnection}
          menu={menu}
          empty={state.settledFilter.trim() !== "" ? "No channel matches the filter." : "No channels are open."}
        />
      </ListBody>
    </ListLayout>
  );
}

function ChannelInspector({ channel, onConnection }: { channel: ChannelRow; onConnection: () => void }) {
  const stats = channel.message_stats;
  return (
    <Inspector
      label="Channel"
      title={`Channel ${channel.number ?? "–"}`}
      subtitle={channelConnectionName(channel)}
      actions={
        <Button variant="secondary" size="sm" onClick={onConnection}>
          Connection
        </Button>
      }
    >
      <InspectorSection>
        {channel.confirm || channel.transactional ? (
          <div className="mb-2 flex gap-1">
            {channel.confirm ? <CodeTag title="publisher confirms">C</CodeTag> : null}
            {channel.transactional ? <CodeTag title="transactions">T</CodeTag> : null}
          </div>
        ) : null}
        <FactList
          rows={[
            { label: "state", value: <OrMissing value={channel.state} /> },
            { label: "user", value: <OrMissing value={channel.user} /> },
            { label: "vhost", value: <OrMissing value={channel.vhost} /> },
            { label: "node", value: <OrMissing value={channel.node} /> },
            { label: "prefetch", value: <Prefetch count={channel.prefetch_count} /> },
            { label: "global prefetch", value: <Prefetch count={channel.global_prefetch_count} /> },
            { label: "unacked", value: formatInt(channel.messages_unacknowledged) },
            { label: "unconfirmed", value: formatInt(channel.messages_unconfirmed) },
            { label: "consumers", value: formatInt(channel.consumer_count) },
            { label: "publish", value: formatRate(stats?.publish_details?.rate) },
            { label: "deliver", value: formatRate(stats?.deliver_get_details?.rate) },
            { label: "ack", value: formatRate(stats?.ack_details?.rate) },
          ]}
        />
      </InspectorSection>
    </Inspector>
  );
}
