// The nodes tab: the cluster's nodes with their resources, one of them in the inspector.
import { Server } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { Banner } from "../../kit/Banner";
import { ListCount } from "../../kit/list";
import { EmptyState, ErrorState, LoadingState } from "../../kit/states";
import { ViewTitle, ViewToolbar } from "../../kit/ViewToolbar";
import type { TabViewProps } from "../../shell/tabs/tabViews";
import { nodeProblems } from "../../problems";
import { ListLayout } from "../shared/ListLayout";
import { nodeBannerText } from "./clusterBanners";
import { firstNodeToSelect } from "./nodeFacts";
import { NodeInspector } from "./NodeInspector";
import { NodesTable } from "./NodesTable";
import { useNodes } from "./useNodes";

export default function NodesView({ tab, shown }: TabViewProps) {
  if (!tab.connection) return <EmptyState title="No connection">This tab is not on a connection.</EmptyState>;
  return (
    <Nodes
      connectionId={tab.connection.id}
      connectionName={tab.connection.name}
      focus={typeof tab.focus === "string" && tab.focus !== "" ? tab.focus : null}
      shown={shown}
    />
  );
}

function Nodes({ connectionId, connectionName, focus, shown }: { connectionId: string; connectionName: string; focus: string | null; shown: boolean }) {
  const nodes = useNodes(connectionId, shown);
  const rows = useMemo(() => (Array.isArray(nodes.data) ? nodes.data : []), [nodes.data]);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const focused = focus !== null && rows.some((row) => row.name === focus) ? focus : null;

  // The first time nodes are listed, an unhealthy node is what the user came to see.
  useEffect(() => {
    if (rows.length === 0 || selected.size > 0 || focused !== null) return;
    const first = firstNodeToSelect(rows);
    if (first !== null) setSelected(new Set([first]));
  }, [rows, selected, focused]);

  const critical = useMemo(() => rows.flatMap((row) => nodeProblems(row).filter((problem) => problem.severity === "crit")), [rows]);
  const running = rows.filter((row) => row.running === true).length;
  const inspected = rows.find((row) => selected.has(row.name)) ?? null;

  let body;
  if (nodes.data === undefined) {
    body = nodes.error !== null ? <ErrorState error={nodes.error} onRetry={() => void nodes.refresh()} /> : <LoadingState />;
  } else {
    body = <NodesTable className="flex-1" rows={rows} selected={selected} onSelect={setSelected} reveal={focused} selectFirst={false} />;
  }
  return (
    <ListLayout
      slot="nodes-view"
      toolbar={
        <ViewToolbar>
          <ViewTitle icon={Server} name="Nodes" kind={connectionName} />
        </ViewToolbar>
      }
      banners={critical.map((problem) => (
        <Banner key={problem.id} tone="crit">
          <b>{problem.object}</b>
          {nodeBannerText(problem)}
        </Banner>
      ))}
      count={<ListCount count={rows.length} noun="nodes" scope={`${running} running`} />}
      inspector={inspected ? <NodeInspector connectionId={connectionId} node={inspected} shown={shown} /> : null}
    >
      {body}
    </ListLayout>
  );
}
