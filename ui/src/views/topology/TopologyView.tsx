// The topology tab: one virtual host's exchanges, queues and clients as a graph the user pans,
// zooms, filters, inspects and traces a message through.
import { useDeferredValue, useMemo, useState } from "react";
import { alternateMayRoute, bindingKeyLabel, routeMessage, type Route } from "../../data/routing";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { FilterInput } from "../../kit/FilterInput";
import { Inspector } from "../../kit/inspector";
import { Input } from "../../kit/Input";
import { EmptyState, ErrorState, LoadingState } from "../../kit/states";
import { Switch } from "../../kit/Switch";
import { Spacer, ViewToolbar } from "../../kit/ViewToolbar";
import { openTab } from "../../shell/tabs/openTab";
import type { TabViewProps } from "../../shell/tabs/tabViews";
import { nativeSelectLook } from "../publish/nativeSelect";
import { topologyPageSize } from "./fetchTopology";
import { PanZoomCanvas } from "./PanZoomCanvas";
import type { TopologyData } from "./topologyData";
import { TopologyDetails, type OpenTarget } from "./TopologyDetails";
import { nodeSubLabel, TopologyDrawing } from "./TopologyDrawing";
import { buildTopologyLayout, nodeId, objectCap, pathHighlight, traceHighlight, type TopologyNode } from "./topologyLayout";
import { useTopologyLive } from "./useTopologyLive";

interface Trace {
  exchange: string;
  key: string;
}

const legend =
  "Dashed amber lines are dead-lettering: where a queue sends rejected or expired messages. Dashed red lines point to an exchange that does not exist. Click a node to inspect it; hover to trace its path.";

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

export default function TopologyView({ tab, shown }: TabViewProps) {
  if (!tab.connection) return <EmptyState title="No connection">This tab is not on a connection.</EmptyState>;
  return <TopologyOfConnection connectionId={tab.connection.id} initialVhost={tab.vhost} focus={typeof tab.focus === "string" ? tab.focus : null} shown={shown} />;
}

/** The exchange the trace chooser shows: the last chosen when listed, else the first not amq., else the first. */
function traceChoice(names: readonly string[], chosen: string): string {
  if (names.includes(chosen)) return chosen;
  return names.find((name) => !name.startsWith("amq.")) ?? names[0] ?? "";
}

function TopologyOfConnection({ connectionId, initialVhost, focus, shown }: { connectionId: string; initialVhost: string | null; focus: string | null; shown: boolean }) {
  const [pickedVhost, setPickedVhost] = useState<string | null>(null);
  const [showSystem, setShowSystem] = useState(false);
  const [filter, setFilter] = useState("");
  const [hovered, setHovered] = useState<string | null>(null);
  const [selected, setSelected] = useState<string | null>(focus !== null ? nodeId("x", focus) : null);
  const [traceExchange, setTraceExchange] = useState(focus ?? "");
  const [traceKey, setTraceKey] = useState("");
  const [trace, setTrace] = useState<Trace | null>(null);
  const deferredFilter = useDeferredValue(filter);

  const live = useTopologyLive(connectionId, pickedVhost ?? initialVhost, shown);
  const { vhost } = live;
  const data = live.topology.data;
  const layout = useMemo(
    () => (data ? buildTopologyLayout(data, { showSystem, filter: deferredFilter, cap: objectCap }) : null),
    [data, showSystem, deferredFilter],
  );
  const traceNames = useMemo(
    () => (data ? data.exchanges.map((entry) => entry.name).filter((name) => name !== "").sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)) : []),
    [data],
  );
  const traceValue = traceChoice(traceNames, traceExchange);
  const routes = useMemo(() => (data && trace ? routeMessage(trace.exchange, trace.key, {}, data.bindings, data.exchanges) : null), [data, trace]);
  const alternate = useMemo(
    () => (data && trace && routes?.length === 0 ? alternateMayRoute(trace.exchange, trace.key, {}, data.bindings, data.exchanges) : false),
    [data, trace, routes],
  );

  const drawn = useMemo(() => new Map((layout?.nodes ?? []).map((node) => [node.id, node])), [layout]);
  const highlight = useMemo(() => {
    if (!layout) return null;
    const focusId = hovered !== null && drawn.has(hovered) ? hovered : selected !== null && drawn.has(selected) ? selected : null;
    if (focusId !== null) return pathHighlight(layout, focusId);
    if (trace && routes) return traceHighlight(layout, trace.exchange, routes);
    return null;
  }, [layout, drawn, hovered, selected, trace, routes]);

  const changeVhost = (name: string) => {
    setPickedVhost(name);
    setTrace(null);
    setSelected(null);
  };
  const startTrace = () => {
    if (traceValue === "") return;
    setTrace({ exchange: traceValue, key: traceKey });
  };
  const open = (target: OpenTarget) => {
    if (vhost === null) return;
    openTab(connectionId, { kind: target.kind, vhost, name: target.name, ...(target.view ? { view: target.view } : {}) });
  };
  const openNode = (node: TopologyNode) => {
    if (node.kind === "q") open({ kind: "queue", name: node.name });
    else if (node.kind === "x" && !node.missing) open({ kind: "exchange", name: node.name });
  };

  if (live.vhosts.data === undefined) {
    if (live.vhosts.error !== null) return <ErrorState error={live.vhosts.error} onRetry={() => void live.vhosts.refresh()} />;
    return <LoadingState />;
  }
  if (live.vhosts.data.length === 0) return <EmptyState title="No virtual hosts" />;

  const selectedNode = selected !== null ? (drawn.get(selected) ?? null) : null;
  const counts = live.counts;
  const inspectorTitle = selectedNode ? (selectedNode.name === "" ? "(default)" : selectedNode.name) : trace ? "Route" : "Topology";
  const inspectorSubtitle = selectedNode
    ? nodeSubLabel(selectedNode, counts)
    : trace
      ? `${trace.exchange} · ${trace.key === "" ? '""' : trace.key}`
      : vhost;

  return (
    <div data-slot="topology-view" className="flex h-full min-h-0 flex-col">
      <ViewToolbar>
        <label className="flex items-center gap-2 text-sm text-fg-2">
          Virtual host
          <select
            aria-label="Virtual host"
            className={cn(nativeSelectLook, dataFont, "h-7 text-[12px]")}
            value={vhost ?? ""}
            onChange={(event) => changeVhost(event.target.value)}
          >
            {vhost === null ? <option value="" /> : null}
            {live.vhosts.data.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <FilterInput value={filter} onChange={setFilter} placeholder="Filter objects" />
        <label className="flex items-center gap-2 text-sm text-fg-2">
          <Switch size="sm" aria-label="Show system exchanges" checked={showSystem} onCheckedChange={setShowSystem} />
          System exchanges
        </label>
        <Spacer />
        {layout ? (
          <span data-slot="object-count" className="text-sm text-fg-3">
            {layout.shown} {plural(layout.shown, "object", "objects")}
          </span>
        ) : null}
      </ViewToolbar>
      <form
        data-slot="trace-bar"
        className="flex shrink-0 items-center gap-2 border-b border-line px-3 py-1.5 text-sm"
        onSubmit={(event) => {
          event.preventDefault();
          startTrace();
        }}
      >
        <label className="flex items-center gap-2 text-fg-2">
          exchange
          <select
            aria-label="Exchange to trace"
            className={cn(nativeSelectLook, dataFont, "h-7 text-[12px]")}
            style={{ width: 240 }}
            value={traceValue}
            onChange={(event) => setTraceExchange(event.target.value)}
          >
            {traceNames.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <label className="flex min-w-0 flex-1 items-center gap-2 whitespace-nowrap text-fg-2">
          routing key
          <Input
            aria-label="Routing key to trace"
            spellCheck={false}
            autoComplete="off"
            className={cn(dataFont, "h-7 text-[12px]")}
            value={traceKey}
            onChange={(event) => setTraceKey(event.target.value)}
          />
        </label>
        <Button variant="primary" type="submit" disabled={traceValue === ""}>
          Trace a message
        </Button>
        {trace ? (
          <Button variant="ghost" type="button" onClick={() => setTrace(null)}>
            Clear
          </Button>
        ) : null}
      </form>
      {trace && routes ? <TraceLine routes={routes} alternate={alternate} /> : null}
      {layout && layout.shown < layout.total ? (
        <Banner tone="info">
          Showing <b>{layout.shown}</b> of <b>{layout.total}</b> objects, the best connected first. Filter to narrow it down.
        </Banner>
      ) : null}
      {data && data.queuesTotal > topologyPageSize ? (
        <Banner tone="warn">
          The vhost has <b>{data.queuesTotal}</b> queues; only the first {topologyPageSize} are read.
        </Banner>
      ) : null}
      <div className="flex min-h-0 flex-1">
        <Drawing
          live={live}
          layout={layout}
          filter={deferredFilter}
          vhost={vhost ?? ""}
          counts={counts}
          highlight={highlight}
          selected={selected}
          onHover={setHovered}
          onSelect={(id) => setSelected((current) => (current === id ? null : id))}
          onOpen={openNode}
          onBackground={() => setSelected(null)}
        />
        <Inspector
          label="Selection"
          title={inspectorTitle}
          subtitle={inspectorSubtitle}
          actions={
            selectedNode && (selectedNode.kind === "q" || (selectedNode.kind === "x" && !selectedNode.missing)) ? (
              <Button size="sm" onClick={() => openNode(selectedNode)}>
                Open
              </Button>
            ) : null
          }
        >
          {selectedNode && data ? (
            <TopologyDetails
              node={selectedNode}
              data={data}
              counts={counts}
              onOpen={open}
              onTrace={(exchange) => {
                setTraceExchange(exchange);
                setSelected(null);
              }}
            />
          ) : (
            <RouteList routes={trace ? routes : null} data={data} />
          )}
        </Inspector>
      </div>
    </div>
  );
}

function TraceLine({ routes, alternate }: { routes: Route[]; alternate: boolean }) {
  if (routes.length === 0) {
    return (
      <div data-slot="trace-result" className="shrink-0 border-b border-line px-3 py-1.5 text-sm text-warn">
        {alternate
          ? "No queue matches; alternate exchanges aren't followed here, so the exchange's alternate exchange may take the message."
          : "No queue matches; the message would be dropped."}
      </div>
    );
  }
  return (
    <div data-slot="trace-result" className="shrink-0 border-b border-line px-3 py-1.5 text-sm text-fg-2">
      Routes to {routes.length} {plural(routes.length, "queue", "queues")}: <span className={dataFont}>{routes.map((route) => route.queue).join(", ")}</span>
    </div>
  );
}

function RouteList({ routes, data }: { routes: Route[] | null; data: TopologyData | undefined }) {
  const types = new Map((data?.exchanges ?? []).map((entry) => [entry.name, entry.type]));
  return (
    <div className="flex flex-col gap-2 p-3 text-sm">
      {routes && routes.length > 0 ? (
        <ul data-slot="traced-routes">
          {routes.map((route) => (
            <li key={route.queue} className="flex h-[26px] items-center gap-2">
              <span className={cn(dataFont, "min-w-0 flex-1 truncate text-[12px]")}>{route.queue}</span>
              <span className={cn(dataFont, "shrink-0 truncate text-[11px] text-fg-3")}>
                {route.via.map((binding) => bindingKeyLabel(binding, binding.source === "" ? "direct" : types.get(binding.source))).join(" → ")}
              </span>
            </li>
          ))}
        </ul>
      ) : null}
      <p className="text-fg-3">{legend}</p>
    </div>
  );
}

interface DrawingProps {
  live: ReturnType<typeof useTopologyLive>;
  layout: ReturnType<typeof buildTopologyLayout> | null;
  filter: string;
  vhost: string;
  counts: ReturnType<typeof useTopologyLive>["counts"];
  highlight: ReturnType<typeof pathHighlight> | null;
  selected: string | null;
  onHover: (id: string | null) => void;
  onSelect: (id: string) => void;
  onOpen: (node: TopologyNode) => void;
  onBackground: () => void;
}

function Drawing({ live, layout, filter, vhost, counts, highlight, selected, onHover, onSelect, onOpen, onBackground }: DrawingProps) {
  if (!layout) {
    if (live.topology.error !== null) return <ErrorState error={live.topology.error} onRetry={() => void live.topology.refresh()} />;
    return <LoadingState />;
  }
  if (layout.nodes.length === 0) {
    return (
      <EmptyState title="Nothing to draw">
        {filter.trim() !== "" ? "No exchange or queue matches the filter." : "This virtual host has no exchanges or queues yet."}
      </EmptyState>
    );
  }
  return (
    <PanZoomCanvas width={layout.width} height={layout.height} fitKey={vhost} onBackgroundClick={onBackground}>
      <TopologyDrawing
        layout={layout}
        vhost={vhost}
        counts={counts}
        highlight={highlight}
        selected={selected}
        onHover={onHover}
        onSelect={onSelect}
        onOpen={onOpen}
      />
    </PanZoomCanvas>
  );
}
