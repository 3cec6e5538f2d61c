// The inspector's body for a selected node of the topology.
import type { ReactNode } from "react";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { FactList } from "../../kit/FactList";
import { formatCompact } from "../../kit/format";
import { SectionBar } from "../../kit/SectionBar";
import { MissingValue, ToneLabel } from "../../kit/ToneLabel";
import type { TopologyBinding, TopologyData } from "./topologyData";
import { deadLetterTarget, type TopologyNode } from "./topologyLayout";
import type { QueueCounts } from "./TopologyDrawing";

const rowLimit = 50;

/** The key a binding row shows: the routing key, else its arguments as JSON, else "". */
export function bindingRowKey(binding: TopologyBinding): string {
  if (binding.routing_key !== "") return binding.routing_key;
  if (binding.arguments && Object.keys(binding.arguments).length > 0) return JSON.stringify(binding.arguments);
  return '""';
}

export type OpenTarget = { kind: "queue" | "exchange"; name: string; view?: string };

interface RowListProps<T> {
  title: string;
  items: readonly T[];
  render: (item: T) => ReactNode;
  open?: (item: T) => OpenTarget | null;
  onOpen: (target: OpenTarget) => void;
}

function RowList<T>({ title, items, render, open, onOpen }: RowListProps<T>) {
  return (
    <section aria-label={title}>
      <SectionBar count={items.length}>{title}</SectionBar>
      <ul className="px-3 pb-2 text-[12px]">
        {items.length === 0 ? <li className="text-fg-3">None.</li> : null}
        {items.slice(0, rowLimit).map((item, index) => {
          const target = open?.(item) ?? null;
          return (
            <li key={index} className={cn(dataFont, "truncate py-0.5")}>
              {target ? (
                <button type="button" className="truncate text-left hover:text-accent-text hover:underline" onClick={() => onOpen(target)}>
                  {render(item)}
                </button>
              ) : (
                render(item)
              )}
            </li>
          );
        })}
        {items.length > rowLimit ? <li className="text-fg-3">and {items.length - rowLimit} more</li> : null}
      </ul>
    </section>
  );
}

export interface TopologyDetailsProps {
  node: TopologyNode;
  data: TopologyData;
  counts: QueueCounts | undefined;
  onOpen: (target: OpenTarget) => void;
  onTrace: (exchange: string) => void;
}

export function TopologyDetails({ node, data, counts, onOpen, onTrace }: TopologyDetailsProps) {
  const exchangeTarget = (name: string): OpenTarget => ({ kind: "exchange", name });
  if (node.kind === "q") {
    const queue = data.queues.find((entry) => entry.name === node.name);
    const count = counts?.get(node.name);
    const target = queue ? deadLetterTarget(queue) : null;
    const tone =
      count && count.messages > 0 && count.consumers === 0 && !node.dlq ? (
        <ToneLabel tone="crit">Backlog, no consumers</ToneLabel>
      ) : node.dlq && count && count.messages > 0 ? (
        <ToneLabel tone="warn">Dead letters waiting</ToneLabel>
      ) : (
        <ToneLabel tone="ok">Healthy</ToneLabel>
      );
    const into = data.bindings.filter((binding) => binding.destination_type === "queue" && binding.destination === node.name && binding.source !== "");
    return (
      <div data-slot="topology-details">
        <div className="px-3 py-2 text-sm">{tone}</div>
        <div className="px-3 pb-2">
          <FactList
            rows={[
              { label: "type", value: queue?.type || "classic" },
              { label: "messages", value: count ? formatCompact(count.messages) : "…" },
              { label: "consumers", value: count ? count.consumers : "…" },
              { label: "policy", value: queue?.policy || <MissingValue /> },
              {
                label: "dead letter",
                value: target ? `${target.exchange === "" ? "(default)" : target.exchange}${target.routingKey ? ` (${target.routingKey})` : ""}` : <MissingValue />,
              },
            ]}
          />
        </div>
        <RowList
          title="Bindings"
          items={into}
          render={(binding) => `${binding.source} ← ${bindingRowKey(binding)}`}
          open={(binding) => exchangeTarget(binding.source)}
          onOpen={onOpen}
        />
      </div>
    );
  }
  if (node.kind === "x" && node.missing) {
    const queues = data.queues.filter((queue) => deadLetterTarget(queue)?.exchange === node.name);
    return (
      <div data-slot="topology-details">
        <p className="px-3 py-2 text-sm text-fg-2">
          No exchange named <b className={dataFont}>{node.name}</b> exists, so these queues dead-letter into the void.
        </p>
        <RowList
          title="Dead-lettering queues"
          items={queues}
          render={(queue) => queue.name}
          open={(queue) => ({ kind: "queue", name: queue.name })}
          onOpen={onOpen}
        />
      </div>
    );
  }
  if (node.kind === "x") {
    const exchange = data.exchanges.find((entry) => entry.name === node.name);
    const out = data.bindings.filter((binding) => binding.source === node.name);
    const into = data.bindings.filter((binding) => binding.destination_type === "exchange" && binding.destination === node.name);
    return (
      <div data-slot="topology-details">
        <div className="px-3 py-2">
          <FactList
            rows={[
              { label: "type", value: exchange?.type ?? <MissingValue /> },
              { label: "policy", value: exchange?.policy || <MissingValue /> },
              { label: "bindings out", value: out.length },
              { label: "bindings in", value: into.length },
            ]}
          />
        </div>
        <div className="flex gap-2 px-3 pb-2">
          <Button size="sm" onClick={() => onTrace(node.name)}>
            Trace from here
          </Button>
          <Button size="sm" onClick={() => onOpen({ kind: "exchange", name: node.name, view: "publish" })}>
            Publish
          </Button>
        </div>
        <RowList
          title="Bindings out"
          items={out}
          render={(binding) => `→ ${binding.destination} on ${bindingRowKey(binding)}`}
          open={(binding) => ({ kind: binding.destination_type === "exchange" ? "exchange" : "queue", name: binding.destination })}
          onOpen={onOpen}
        />
        <RowList
          title="Bindings in"
          items={into}
          render={(binding) => `${binding.source} → on ${bindingRowKey(binding)}`}
          open={(binding) => exchangeTarget(binding.source)}
          onOpen={onOpen}
        />
      </div>
    );
  }
  const publishing = node.kind === "p";
  const targets = publishing
    ? data.publishers.filter((entry) => entry.name === node.name).map((entry) => entry.exchange)
    : data.consumers.filter((entry) => entry.name === node.name).map((entry) => entry.queue);
  return (
    <div data-slot="topology-details">
      <p className="px-3 py-2 text-sm text-fg-2">A connection seen {publishing ? "publishing" : "consuming"} in this vhost.</p>
      <RowList
        title={publishing ? "Publishes to" : "Consumes from"}
        items={targets}
        render={(name) => name}
        open={(name) => ({ kind: publishing ? "exchange" : "queue", name })}
        onOpen={onOpen}
      />
    </div>
  );
}
