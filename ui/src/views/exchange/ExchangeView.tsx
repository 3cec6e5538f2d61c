// The exchange tab: one exchange's rates and properties, its bindings both ways with unbinding, and
// the publish form with its routing preview. The sub-view is the tab's own, so it is remembered.
import { ArrowLeftRight } from "lucide-react";
import { useCallback } from "react";
import { invalidateLive } from "../../data/liveCache";
import { Button } from "../../kit/Button";
import { ratePoints, TimeSeriesChart } from "../../kit/chart";
import { CodeTag } from "../../kit/CodeTag";
import { formatRate } from "../../kit/format";
import { DropdownMenu } from "../../kit/menus";
import { SectionBar } from "../../kit/SectionBar";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { EmptyState, ErrorState, LoadingState } from "../../kit/states";
import { TileRow } from "../../kit/TileRow";
import { TypedTree } from "../../kit/tree";
import { Spacer, ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import { openDialog } from "../../shell/dialogs/dialogStore";
import { openTab } from "../../shell/tabs/openTab";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import type { TabViewProps } from "../../shell/tabs/tabViews";
import { PublishForm } from "../publish";
import { InspectorSection } from "../shared/cells";
import { useReadOnly } from "../shared/useReadOnly";
import { BindingsTables } from "./BindingsTables";
import { exchangeSubView, exchangeViewName, isSystemExchangeName, suggestedRoutingKey, type BindingRow, type ExchangeSubView } from "./exchangeBindings";
import { unbind } from "./unbind";
import { useExchangeLive, type ExchangeRecord } from "./useExchangeLive";

const viewOptions: { value: ExchangeSubView; label: string }[] = [
  { value: "overview", label: "Overview" },
  { value: "bindings", label: "Bindings" },
  { value: "publish", label: "Publish" },
];

export default function ExchangeView({ tab, shown }: TabViewProps) {
  if (!tab.connection) return <EmptyState title="No connection">This tab is not on a connection.</EmptyState>;
  return (
    <Exchange
      connectionId={tab.connection.id}
      tabId={tab.id}
      vhost={tab.vhost ?? "/"}
      name={tab.name ?? ""}
      view={exchangeSubView(tab.view)}
      shown={shown}
    />
  );
}

function Exchange({
  connectionId,
  tabId,
  vhost,
  name,
  view,
  shown,
}: {
  connectionId: string;
  tabId: string;
  vhost: string;
  name: string;
  view: ExchangeSubView;
  shown: boolean;
}) {
  const readOnly = useReadOnly(connectionId);
  const live = useExchangeLive(connectionId, vhost, name, shown);
  const setView = (next: ExchangeSubView) => useTabsStore.getState().setView(tabId, next);
  const onUnbind = useCallback(
    (binding: BindingRow) => void unbind(connectionId, { vhost, name }, binding),
    [connectionId, vhost, name],
  );

  const exchange = live.exchange.data;
  if (exchange === undefined) {
    if (live.exchange.error !== null) return <ErrorState error={live.exchange.error} onRetry={() => void live.exchange.refresh()} />;
    return <LoadingState />;
  }

  const shownName = exchangeViewName(name);
  const outgoing = Array.isArray(live.outgoing.data) ? live.outgoing.data : null;
  const incoming = live.incoming === null ? null : Array.isArray(live.incoming.data) ? live.incoming.data : null;
  const stats = exchange.message_stats;
  return (
    <div data-slot="exchange-view" className="flex h-full min-h-0 w-full flex-col">
      <ViewToolbar>
        <ViewTitle icon={ArrowLeftRight} name={shownName} kind="exchange" />
        <ExchangeChips exchange={exchange} />
        <Spacer />
        <SegmentedControl className="shrink-0" aria-label="View" value={view} onChange={setView} options={viewOptions} />
        <Button variant="secondary" size="sm" className="shrink-0" onClick={() => openTab(connectionId, { kind: "topology", vhost, focus: name })}>
          Show in topology
        </Button>
        {readOnly ? null : (
          <Button
            variant="secondary"
            size="sm"
            className="shrink-0"
            onClick={() => openDialog("create-binding", { connectionId, vhost, name, data: { source: name } })}
          >
            Add binding
          </Button>
        )}
        {readOnly || isSystemExchangeName(name) ? null : (
          <DropdownMenu
            label="More"
            align="end"
            entries={() => [
              { label: "Delete exchange", danger: true, onSelect: () => openDialog("delete-exchange", { connectionId, vhost, name }) },
            ]}
          />
        )}
      </ViewToolbar>
      <TileRow
        items={[
          { label: "Publish in", value: formatRate(stats?.publish_in_details?.rate ?? 0), detail: "messages arriving" },
          { label: "Publish out", value: formatRate(stats?.publish_out_details?.rate ?? 0), detail: "messages routed on" },
          {
            label: "Bindings out",
            value: outgoing === null ? "…" : outgoing.length,
            detail: "this exchange to destinations",
            onClick: () => setView("bindings"),
          },
          {
            label: "Bindings in",
            value: live.incoming === null ? "n/a" : incoming === null ? "…" : incoming.length,
            detail: "sources to this exchange",
            onClick: () => setView("bindings"),
          },
        ]}
      />
      {view === "overview" ? <ExchangeOverview exchange={exchange} /> : null}
      {view === "bindings" ? (
        <BindingsTables
          connectionId={connectionId}
          vhost={vhost}
          outgoing={live.outgoing}
          incoming={live.incoming}
          onUnbind={readOnly ? null : onUnbind}
        />
      ) : null}
      {view === "publish" ? (
        outgoing === null && live.outgoing.error === null ? (
          <LoadingState />
        ) : (
          <div className="min-h-0 flex-1 overflow-y-auto">
            <PublishForm
              connectionId={connectionId}
              vhost={vhost}
              exchange={name}
              routingKey={suggestedRoutingKey(exchange.type, outgoing ?? [])}
              onPublished={() => invalidateLive(`${connectionId}:exchange:${vhost}:${name}`)}
            />
          </div>
        )
      ) : null}
    </div>
  );
}

function ExchangeChips({ exchange }: { exchange: ExchangeRecord }) {
  return (
    <span className="flex min-w-0 items-center gap-1 overflow-hidden">
      {exchange.type ? <CodeTag>{exchange.type}</CodeTag> : null}
      {exchange.durable ? <CodeTag title="Survives a broker restart">durable</CodeTag> : null}
      {exchange.auto_delete ? <CodeTag title="Deleted when its last binding goes">auto-delete</CodeTag> : null}
      {exchange.internal ? <CodeTag title="Only other exchanges can publish to it">internal</CodeTag> : null}
      {exchange.policy ? <CodeTag title="Policy applied to this exchange">{`policy ${exchange.policy}`}</CodeTag> : null}
    </span>
  );
}

function ExchangeOverview({ exchange }: { exchange: ExchangeRecord }) {
  const stats = exchange.message_stats;
  const args = exchange.arguments ?? {};
  return (
    <div data-slot="exchange-overview" className="min-h-0 flex-1 overflow-y-auto">
      <SectionBar>Message rates, last 10 minutes</SectionBar>
      <InspectorSection>
        <TimeSeriesChart
          height={140}
          label="Publish in and out rates, last 10 minutes"
          format={formatRate}
          series={[
            { label: "publish in", color: "s1", points: ratePoints(stats?.publish_in_details) },
            { label: "publish out", color: "s2", points: ratePoints(stats?.publish_out_details) },
          ]}
        />
      </InspectorSection>
      <SectionBar>Properties</SectionBar>
      <InspectorSection>
        <TypedTree
          value={{
            vhost: exchange.vhost,
            type: exchange.type,
            durable: exchange.durable,
            auto_delete: exchange.auto_delete,
            internal: exchange.internal,
            policy: exchange.policy ?? null,
          }}
        />
      </InspectorSection>
      <SectionBar>Arguments</SectionBar>
      <InspectorSection>
        {Object.keys(args).length > 0 ? <TypedTree value={args} open={1} /> : <span className="text-sm text-fg-3">No arguments.</span>}
      </InspectorSection>
    </div>
  );
}
