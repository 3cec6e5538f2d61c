// The connections tab: the broker's client connections, paged, filtered and sorted by the broker,
// with their channels and properties in the inspector; connections can be closed from here.
import { Plug } from "lucide-react";
import { useMemo, useState } from "react";
import { apiPaths } from "../../data/apiPaths";
import { Banner } from "../../kit/Banner";
import { FilterInput } from "../../kit/FilterInput";
import { ListCount, Pager, copyText } from "../../kit/list";
import type { MenuEntry } from "../../kit/menus";
import { EmptyState } from "../../kit/states";
import { DataTable, type Column } from "../../kit/table";
import { ToneLabel, MissingValue } from "../../kit/ToneLabel";
import { ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { openTab } from "../../shell/tabs/openTab";
import type { TabViewProps } from "../../shell/tabs/tabViews";
import { Faint } from "../shared/cells";
import { ListBody } from "../shared/ListBody";
import { ListLayout } from "../shared/ListLayout";
import { connectionSortFields, literalFilter } from "../shared/listQuery";
import { useFocusFilter } from "../shared/useFocusFilter";
import { useReadOnly } from "../shared/useReadOnly";
import { useServerList } from "../shared/useServerList";
import { ByteRateCell } from "./ByteRateCell";
import { blockedExplanation, clientLibrary, clientName, connectionStateTone, isBlocked, type ConnectionRow } from "./clientRows";
import { closeConnections } from "./closeConnections";
import { ConnectionInspector } from "./ConnectionInspector";

const columnsRequested =
  "name,user,vhost,node,state,protocol,ssl,peer_host,peer_port,channels,connected_at,user_provided_name,client_properties,recv_oct_details.rate,send_oct_details.rate,frame_max,channel_max,timeout,auth_mechanism";

const columns: Column<ConnectionRow>[] = [
  { id: "client", header: "client", width: 260, cell: (row) => clientName(row) },
  { id: "address", header: "address", width: 250, cell: (row) => <Faint>{row.name}</Faint> },
  { id: "user", header: "user", width: 100, cell: (row) => row.user },
  { id: "vhost", header: "vhost", width: 110, cell: (row) => row.vhost },
  {
    id: "state",
    header: "state",
    width: 100,
    cell: (row) => (row.state ? <ToneLabel tone={connectionStateTone(row.state)}>{row.state}</ToneLabel> : <MissingValue />),
  },
  { id: "protocol", header: "protocol", width: 100, cell: (row) => row.protocol ?? <MissingValue /> },
  { id: "tls", header: "tls", width: 54, cell: (row) => (row.ssl ? "on" : <Faint>off</Faint>) },
  { id: "channels", header: "channels", width: 82, align: "right", cell: (row) => row.channels ?? <MissingValue /> },
  { id: "recv", header: "recv", width: 90, align: "right", cell: (row) => <ByteRateCell rate={row.recv_oct_details?.rate} /> },
  { id: "send", header: "send", width: 90, align: "right", cell: (row) => <ByteRateCell rate={row.send_oct_details?.rate} /> },
  {
    id: "product",
    header: "client library",
    width: 170,
    cell: (row) => {
      const library = clientLibrary(row.client_properties);
      return library === null ? <MissingValue /> : <Faint>{library}</Faint>;
    },
  },
];

const rowKey = (row: ConnectionRow) => row.name;
const rowTone = (row: ConnectionRow) => (isBlocked(row) ? "warn" : null);

export default function ConnectionsView({ tab, shown }: TabViewProps) {
  if (!tab.connection) return <EmptyState title="No connection">This tab is not on a connection.</EmptyState>;
  return <Connections connectionId={tab.connection.id} connectionName={tab.connection.name} tabId={tab.id} focus={tab.focus} shown={shown} />;
}

function Connections({
  connectionId,
  connectionName,
  tabId,
  focus,
  shown,
}: {
  connectionId: string;
  connectionName: string;
  tabId: string;
  focus: unknown;
  shown: boolean;
}) {
  const readOnly = useReadOnly(connectionId);
  const focusName = typeof focus === "string" && focus !== "" ? focus : null;
  const state = useServerList<ConnectionRow>({
    connectionId,
    scope: `connections:${tabId}`,
    base: apiPaths.connections,
    columns: columnsRequested,
    fields: connectionSortFields,
    initialSort: { column: "recv", desc: true },
    initialFilter: focusName === null ? "" : literalFilter(focusName),
    shown,
  });
  useFocusFilter(focusName, state.setFilter);
  const { list } = state;
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());

  const rows = list.rows;
  const blocked = useMemo(() => rows.filter(isBlocked).length, [rows]);
  const chosen = useMemo(() => rows.filter((row) => selected.has(row.name)), [rows, selected]);
  const inspected = chosen[0] ?? null;

  const close = async (targets: readonly ConnectionRow[]) => {
    if (await closeConnections(connectionId, targets)) setSelected(new Set());
  };
  const openChannels = (row: ConnectionRow) => openTab(connectionId, { kind: "channels", focus: row.name });

  const menu = (row: ConnectionRow, selection: Set<string>): MenuEntry[] => {
    const targets = rows.filter((entry) => selection.has(entry.name));
    if (targets.length > 1) {
      return [
        { heading: `${targets.length} connections` },
        { label: "Close connections…", danger: true, disabled: readOnly, onSelect: () => void close(targets) },
      ];
    }
    return [
      { heading: clientName(row) },
      { label: "Channels of this connection", onSelect: () => openChannels(row) },
      { label: "Copy name", onSelect: () => void copyText(row.name) },
      { separator: true },
      { label: "Close connection…", danger: true, disabled: readOnly, onSelect: () => void close([row]) },
    ];
  };

  const narrowed = list.info.filtered < list.info.total;
  return (
    <ListLayout
      slot="connections-view"
      toolbar={
        <ViewToolbar>
          <ViewTitle icon={Plug} name="Connections" kind={connectionName} />
          <FilterInput value={state.filter} onChange={state.setFilter} placeholder="Filter by client or address (regex ok)" />
        </ViewToolbar>
      }
      banners={
        blocked > 0 ? (
          <Banner tone="warn">
            <b>{blocked} blocked.</b>
            {blockedExplanation}
          </Banner>
        ) : null
      }
      count={
        <ListCount
          count={list.info.filtered}
          noun="connections"
          scope={narrowed ? `of ${list.info.total}` : null}
          pager={<Pager page={state.page} pageCount={list.info.pageCount} onPage={state.setPage} />}
        />
      }
      inspector={
        inspected ? (
          <ConnectionInspector connectionId={connectionId} connection={inspected} readOnly={readOnly} shown={shown} onClose={() => void close([inspected])} />
        ) : null
      }
    >
      <ListBody list={list}>
        <DataTable
          aria-label="Connections"
          className="flex-1"
          rows={rows}
          columns={columns}
          rowKey={rowKey}
          rowTone={rowTone}
          multi
          selected={selected}
          onSelectionChange={setSelected}
          selectFirst
          reveal={focusName}
          manualSort
          sort={state.sort}
          onSortChange={state.requestSort}
          onOpen={openChannels}
          menu={menu}
          empty={state.settledFilter.trim() !== "" ? "No connection matches the filter." : "No client is connected."}
        />
      </ListBody>
    </ListLayout>
  );
}
