// The overview's inspector: the cluster's facts, its problems, the administration sections and the
// listeners.
import type { ReactNode } from "react";
import { adminSections } from "../../data/connectionsStore";
import { Button } from "../../kit/Button";
import { FactList } from "../../kit/FactList";
import { formatInt, shortNodeName } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { SectionBar } from "../../kit/SectionBar";
import { MissingValue } from "../../kit/ToneLabel";
import { openTab } from "../../shell/tabs/openTab";
import { ClusterProblemRows, type Problem } from "../../problems";
import { InspectorSection, OrMissing } from "../shared/cells";
import type { NodeRow } from "./nodeFacts";
import type { OverviewAnswer } from "./useClusterLive";

function LinkValue({ onClick, title, children }: { onClick: () => void; title?: string; children: ReactNode }) {
  return (
    <button type="button" title={title} onClick={onClick} className="text-accent-text hover:underline">
      {children}
    </button>
  );
}

export function ClusterInspector({
  connectionId,
  overview,
  nodes,
  problems,
  nodeProblemCount,
  withoutConsumers,
}: {
  connectionId: string;
  overview: OverviewAnswer;
  nodes: readonly NodeRow[];
  problems: readonly Problem[];
  nodeProblemCount: number;
  withoutConsumers: number;
}) {
  const totals = overview.object_totals ?? {};
  const running = nodes.filter((node) => node.running === true).length;
  const erlang = overview.erlang_version ? ` · Erlang ${overview.erlang_version}` : "";
  const consumers =
    withoutConsumers > 0 ? (
      <span className="text-warn" title={`${withoutConsumers} queues hold messages without`}>
        {formatInt(totals.consumers)} · {withoutConsumers} queues without
      </span>
    ) : (
      formatInt(totals.consumers)
    );
  return (
    <Inspector label="Cluster" title={overview.cluster_name ?? "–"} subtitle={`RabbitMQ ${overview.rabbitmq_version ?? "–"}${erlang}`}>
      <InspectorSection>
        <FactList
          rows={[
            { label: "cluster", value: <OrMissing value={overview.cluster_name} /> },
            { label: "rabbitmq", value: <OrMissing value={overview.rabbitmq_version} /> },
            { label: "erlang", value: <OrMissing value={overview.erlang_version} /> },
            { label: "management", value: <OrMissing value={overview.management_version} /> },
            { label: "answered by", value: shortNodeName(overview.node) },
            {
              label: "channels",
              value: <LinkValue onClick={() => openTab(connectionId, { kind: "channels" })}>{formatInt(totals.channels)}</LinkValue>,
            },
            {
              label: "exchanges",
              value: <LinkValue onClick={() => openTab(connectionId, { kind: "exchanges" })}>{formatInt(totals.exchanges)}</LinkValue>,
            },
            { label: "consumers", value: consumers },
            {
              label: "nodes",
              value:
                nodes.length === 0 ? (
                  <MissingValue />
                ) : (
                  <LinkValue onClick={() => openTab(connectionId, { kind: "nodes" })}>{`${running} / ${nodes.length} up`}</LinkValue>
                ),
            },
            { label: "alarms", value: nodeProblemCount > 0 ? <span className="text-danger">{nodeProblemCount}</span> : <MissingValue /> },
          ]}
        />
      </InspectorSection>
      <SectionBar count={problems.length}>Problems</SectionBar>
      {problems.length > 0 ? (
        <ClusterProblemRows connectionId={connectionId} problems={problems} />
      ) : (
        <InspectorSection>
          <span className="text-sm text-fg-3">Nothing needs attention.</span>
        </InspectorSection>
      )}
      <SectionBar>Administration</SectionBar>
      <InspectorSection>
        <div className="flex flex-wrap gap-1.5">
          {adminSections.map((section) => (
            <Button key={section.id} variant="secondary" size="sm" onClick={() => openTab(connectionId, { kind: "admin", section: section.id })}>
              {section.label}
            </Button>
          ))}
        </div>
      </InspectorSection>
      <SectionBar>Listeners</SectionBar>
      <InspectorSection>
        <FactList
          rows={(overview.listeners ?? []).map((listener) => ({
            label: listener.protocol ?? "–",
            value: `${listener.port ?? "–"} · ${shortNodeName(listener.node)}`,
          }))}
        />
      </InspectorSection>
    </Inspector>
  );
}
