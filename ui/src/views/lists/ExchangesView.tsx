// The exchanges tab: one virtual host's exchanges (or all of them), paged, filtered and sorted by
// the broker; the system exchanges stay out unless the user asks for them.
import { ArrowLeftRight } from "lucide-react";
import { useMemo, useState } from "react";
import { apiPaths } from "../../data/apiPaths";
import { Button } from "../../kit/Button";
import { FactList } from "../../kit/FactList";
import { FilterInput } from "../../kit/FilterInput";
import { formatRate } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { ListCount, Pager, RateCell, copyText } from "../../kit/list";
import type { MenuEntry } from "../../kit/menus";
import { SectionBar } from "../../kit/SectionBar";
import { EmptyState } from "../../kit/states";
import { Switch } from "../../kit/Switch";
import { DataTable, type Column } from "../../kit/table";
import { TypedTree } from "../../kit/tree";
import { Spacer, ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { openDialog } from "../../shell/dialogs/dialogStore";
import { openTab } from "../../shell/tabs/openTab";
import type { TabViewProps } from "../../shell/tabs/tabViews";
import { Chips, Faint, InspectorSection, OrMissing } from "../shared/cells";
import { ListBody } from "../shared/ListBody";
import { ListLayout } from "../shared/ListLayout";
import { exchangeSortFields } from "../shared/listQuery";
import { useReadOnly } from "../shared/useReadOnly";
import { useServerList } from "../shared/useServerList";
import {
  exchangeCount,
  exchangeFeatureChips,
  exchangeFilter,
  exchangeKey,
  exchangeListName,
  isSystemExchange,
  shownExchanges,
  type ExchangeRow,
} from "./exchangeRows";

const columnsRequested =
  "name,vhost,type,durable,auto_delete,internal,policy,arguments,message_stats.publish_in_details.rate,message_stats.publish_out_details.rate";

const nameColumn: Column<ExchangeRow> = {
  id: "name",
  header: "name",
  cell: (row) => (row.name === "" ? <Faint>{exchangeListName(row.name)}</Faint> : row.name),
};
const restColumns: Column<ExchangeRow>[] = [
  { id: "type", header: "type", width: 90, cell: (row) => row.type },
  { id: "features", header: "features", width: 110, cell: (row) => <Chips chips={exchangeFeatureChips(row)} /> },
  {
    id: "in",
    header: "in",
    title: "Messages published into the exchange",
    width: 80,
    align: "right",
    cell: (row) => <RateCell rate={row.message_stats?.publish_in_details?.rate} />,
  },
  {
    id: "out",
    header: "out",
    title: "Messages routed out to queues",
    width: 80,
    align: "right",
    cell: (row) => <RateCell rate={row.message_stats?.publish_out_details?.rate} />,
  },
  { id: "policy", header: "policy", width: 160, cell: (row) => <Faint>{row.policy ?? ""}</Faint> },
];
const vhostColumn: Column<ExchangeRow> = { id: "vhost", header: "vhost", width: 130, cell: (row) => <Faint>{row.vhost}</Faint> };
const allVhostColumns = [nameColumn, vhostColumn, ...restColumns];
const oneVhostColumns = [nameColumn, ...restColumns];

const rowTone = (row: ExchangeRow) => (isSystemExchange(row.name) ? "muted" : null);

export default function ExchangesView({ tab, shown }: TabViewProps) {
  if (!tab.connection) return <EmptyState title="No connection">This tab is not on a connection.</EmptyState>;
  return <Exchanges connectionId={tab.connection.id} tabId={tab.id} vhost={tab.vhost} focus={typeof tab.focus === "string" ? tab.focus : null} shown={shown} />;
}

function Exchanges({ connectionId, tabId, vhost, focus, shown }: { connectionId: string; tabId: string; vhost: string | null; focus: string | null; shown: boolean }) {
  const readOnly = useReadOnly(connectionId);
  const [showSystem, setShowSystem] = useState(false);
  const state = useServerList<ExchangeRow>({
    connectionId,
    scope: `exchanges:${tabId}`,
    base: apiPaths.exchanges(vhost),
    columns: columnsRequested,
    fields: exchangeSortFields,
    initialSort: { column: "name", desc: false },
    shown,
    filterOf: (text) => exchangeFilter(text, showSystem),
    resetOn: String(showSystem),
  });
  const { list } = state;
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const rows = useMemo(() => shownExchanges(list.rows, showSystem), [list.rows, showSystem]);
  const inspected = useMemo(() => rows.find((row) => selected.has(exchangeKey(row))) ?? null, [rows, selected]);
  const revealKey = useMemo(() => {
    if (focus === null) return null;
    const row = rows.find((entry) => entry.name === focus && (vhost === null || entry.vhost === vhost));
    return row ? exchangeKey(row) : null;
  }, [rows, focus, vhost]);

  const open = (row: ExchangeRow, view?: string) => openTab(connectionId, { kind: "exchange", vhost: row.vhost, name: row.name, ...(view ? { view } : {}) });
  const publish = (row: ExchangeRow) => openDialog("publish", { connectionId, vhost: row.vhost, data: { exchange: row.name } });
  const menu = (row: ExchangeRow): MenuEntry[] => [
    { heading: exchangeListName(row.name) },
    { label: "Open", shortcut: "Enter", onSelect: () => open(row) },
    { label: "Publish…", disabled: readOnly, onSelect: () => publish(row) },
    { label: "Copy name", disabled: row.name === "", onSelect: () => void copyText(row.name) },
    { separator: true },
    {
      label: "Delete exchange…",
      danger: true,
      disabled: readOnly || isSystemExchange(row.name),
      onSelect: () => openDialog("delete-exchange", { connectionId, vhost: row.vhost, name: row.name }),
    },
  ];

  const count = exchangeCount({ showSystem, pageRows: list.rows.length, shown: rows.length, filtered: list.info.filtered });
  return (
    <ListLayout
      slot="exchanges-view"
      toolbar={
        <ViewToolbar>
          <ViewTitle icon={ArrowLeftRight} name="Exchanges" kind={vhost === null ? "all vhosts" : `vhost ${vhost}`} />
          <FilterInput className="min-w-28 shrink" value={state.filter} onChange={state.setFilter} placeholder="Filter by name (regex ok)" />
          <label className="flex shrink-0 items-center gap-2 text-sm whitespace-nowrap text-fg-2">
            <Switch size="sm" aria-label="Show system exchanges" checked={showSystem} onCheckedChange={setShowSystem} />
            Show system exchanges
          </label>
          <Spacer />
          {readOnly ? null : (
            <Button variant="secondary" size="sm" className="shrink-0" onClick={() => openDialog("create-exchange", { connectionId, ...(vhost === null ? {} : { vhost }) })}>
              New exchange
            </Button>
          )}
        </ViewToolbar>
      }
      count={
        <ListCount
          count={count}
          noun="exchanges"
          scope={vhost === null ? null : `vhost ${vhost}`}
          pager={<Pager page={state.page} pageCount={list.info.pageCount} onPage={state.setPage} />}
        />
      }
      inspector={inspected ? <ExchangeInspector exchange={inspected} readOnly={readOnly} onOpen={open} onPublish={publish} /> : null}
    >
      <ListBody list={list}>
        <DataTable
          aria-label="Exchanges"
          className="flex-1"
          rows={rows}
          columns={vhost === null ? allVhostColumns : oneVhostColumns}
          rowKey={exchangeKey}
          rowTone={rowTone}
          selected={selected}
          onSelectionChange={setSelected}
          selectFirst
          reveal={revealKey}
          manualSort
          sort={state.sort}
          onSortChange={state.requestSort}
          onOpen={open}
          menu={menu}
          empty={state.settledFilter.trim() !== "" ? "No exchange matches the filter." : "No exchanges here yet."}
        />
      </ListBody>
    </ListLayout>
  );
}

function ExchangeInspector({
  exchange,
  readOnly,
  onOpen,
  onPublish,
}: {
  exchange: ExchangeRow;
  readOnly: boolean;
  onOpen: (row: ExchangeRow, view?: string) => void;
  onPublish: (row: ExchangeRow) => void;
}) {
  const args = exchange.arguments ?? {};
  return (
    <Inspector
      label="Exchange"
      title={exchangeListName(exchange.name)}
      subtitle={`${exchange.vhost} · ${exchange.type ?? "–"}`}
      actions={
        <Button variant="secondary" size="sm" onClick={() => onOpen(exchange)}>
          Open
        </Button>
      }
    >
      <InspectorSection>
        <FactList
          rows={[
            { label: "type", value: <OrMissing value={exchange.type} /> },
            { label: "durable", value: String(exchange.durable === true) },
            { label: "auto-delete", value: String(exchange.auto_delete === true) },
            { label: "internal", value: String(exchange.internal === true) },
            { label: "policy", value: <OrMissing value={exchange.policy} /> },
            { label: "publish in", value: formatRate(exchange.message_stats?.publish_in_details?.rate) },
            { label: "publish out", value: formatRate(exchange.message_stats?.publish_out_details?.rate) },
          ]}
        />
      </InspectorSection>
      {Object.keys(args).length > 0 ? (
        <>
          <SectionBar>Arguments</SectionBar>
          <InspectorSection>
            <TypedTree value={args} />
          </InspectorSection>
        </>
      ) : null}
      <SectionBar>Go to</SectionBar>
      <InspectorSection>
        <div className="flex flex-wrap gap-1.5">
          <Button variant="secondary" size="sm" onClick={() => onOpen(exchange, "bindings")}>
            Bindings
          </Button>
          {readOnly ? null : (
            <Button variant="secondary" size="sm" onClick={() => onPublish(exchange)}>
              Publish…
            </Button>
          )}
        </div>
      </InspectorSection>
    </Inspector>
  );
}
