// The inspector of one node: its problems, facts, memory by category and plugins. Details come from
// the node itself while it runs.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { CodeTag } from "../../kit/CodeTag";
import { FactList } from "../../kit/FactList";
import { formatBytes, formatDuration, formatInt } from "../../kit/format";
import { Inspector } from "../../kit/inspector";
import { SectionBar } from "../../kit/SectionBar";
import { ClusterProblemRows, nodeProblems } from "../../problems";
import { InspectorSection, OrMissing } from "../shared/cells";
import { diskFact, memoryByCategory, memoryFact, nodeState, partitionsText, usedOfTotal, type NodeRow } from "./nodeFacts";

interface NodeDetail {
  memory?: unknown;
  db_dir?: string;
  os_pid?: string;
  erlang_version?: string;
  rabbitmq_version?: string;
}

const detailQuery = { memory: true, columns: "memory,db_dir,os_pid,erlang_version,rabbitmq_version" };

export function NodeInspector({ connectionId, node, shown }: { connectionId: string; node: NodeRow; shown: boolean }) {
  const running = node.running === true;
  const path = withQuery(apiPaths.node(node.name), detailQuery);
  const detail = useLive<NodeDetail>(running ? `${connectionId}:nodes:detail:${node.name}` : null, () => brokerApi(connectionId).get(path), {
    interval: 15000,
    enabled: shown && running,
  });
  const facts = running ? detail.data : undefined;
  const problems = nodeProblems(node);
  const categories = memoryByCategory(facts?.memory);
  const plugins = Array.isArray(node.enabled_plugins) ? node.enabled_plugins : [];
  return (
    <Inspector label="Node" title={node.name} subtitle={node.type ? `${node.type} node` : undefined}>
      {problems.length > 0 ? <ClusterProblemRows connectionId={connectionId} problems={problems} /> : null}
      <InspectorSection>
        <FactList
          rows={[
            { label: "state", value: nodeState(node) },
            { label: "uptime", value: formatDuration(node.uptime) },
            { label: "rabbitmq", value: <OrMissing value={facts?.rabbitmq_version ?? node.rabbitmq_version} /> },
            { label: "erlang", value: <OrMissing value={facts?.erlang_version ?? node.erlang_version} /> },
            { label: "cores", value: formatInt(node.processors) },
            { label: "run queue", value: formatInt(node.run_queue) },
            { label: "memory", value: <OrMissing value={memoryFact(node)} /> },
            { label: "disk free", value: <OrMissing value={diskFact(node)} /> },
            { label: "file descriptors", value: <OrMissing value={usedOfTotal(node.fd_used, node.fd_total)} /> },
            { label: "sockets", value: <OrMissing value={usedOfTotal(node.sockets_used, node.sockets_total)} /> },
            { label: "erlang processes", value: <OrMissing value={usedOfTotal(node.proc_used, node.proc_total)} /> },
            { label: "partitions", value: <OrMissing value={partitionsText(node)} /> },
            { label: "data dir", value: <OrMissing value={facts?.db_dir} /> },
          ]}
        />
      </InspectorSection>
      <SectionBar>Memory by category</SectionBar>
      <InspectorSection>
        <div role="list" aria-label="Memory by category" className="flex flex-col gap-1 text-sm">
          {categories.map((category) => (
            <div role="listitem" key={category.name} className="grid grid-cols-[minmax(0,9rem)_1fr_4.5rem] items-center gap-2">
              <span className="truncate text-fg-2">{category.name}</span>
              <span aria-hidden="true" className="h-1 overflow-hidden rounded-xs bg-line">
                <span className="block h-full bg-accent" style={{ width: `${category.share * 100}%` }} />
              </span>
              <span className="text-right font-mono text-xs tabular-nums">{formatBytes(category.bytes)}</span>
            </div>
          ))}
        </div>
      </InspectorSection>
      <SectionBar count={plugins.length}>Plugins</SectionBar>
      <InspectorSection>
        {plugins.length > 0 ? (
          <div className="flex flex-wrap gap-1">
            {plugins.map((plugin) => (
              <CodeTag key={plugin}>{plugin}</CodeTag>
            ))}
          </div>
        ) : (
          <span className="text-sm text-fg-3">None reported yet.</span>
        )}
      </InspectorSection>
    </Inspector>
  );
}
