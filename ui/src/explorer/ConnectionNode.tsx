// A connection in the tree: its row and, while it is connected and open, its views, the Runtime and
// Admin folders and its virtual hosts.
import { FolderClosed, FolderOpen, Lock, Shield } from "lucide-react";
import { useEffect, useMemo, useRef, type KeyboardEvent, type ReactNode } from "react";
import { adminSections, useConnectionsStore } from "../data/connectionsStore";
import { useLive } from "../data/liveCache";
import { listRows } from "../data/usePagedList";
import type { ConnectionSummary } from "../data/profiles";
import { ConnectionBadge } from "../kit/ConnectionBadge";
import { connectionColor } from "../kit/connectionColor";
import { formatInt } from "../kit/format";
import { nodeProblems, finiteOrNull, type NodeRecord } from "../problems";
import { openTab } from "../shell/tabs/openTab";
import { tabIcon } from "../shell/tabs/tabIcons";
import type { TabSpec } from "../shell/tabs/tab";
import { ConnectionStatus } from "./ConnectionStatus";
import { explorerStore, useNodeOpen } from "./explorerStore";
import { connectionMenu } from "./menus";
import { ProblemMark } from "./ProblemMark";
import { RowActions } from "./RowActions";
import { rowTabId } from "./rowTab";
import { treeIntervalMs, treeLive, vhostsIntervalMs } from "./treeLive";
import { nodeIds } from "./treeNodes";
import { TreeNote, TreeRow } from "./TreeRow";
import { useSelectedTabId } from "./useSelectedTabId";
import { VhostNode } from "./VhostNode";

const iconClass = "size-3.5 shrink-0 text-fg-3";

function LockMark({ profile }: { profile: ConnectionSummary }) {
  if (profile.readOnly) {
    return <Lock role="img" aria-label="Read-only" className={iconClass}><title>Read-only: nothing that changes the broker is offered</title></Lock>;
  }
  if (profile.typedConfirmation) {
    return <Shield role="img" aria-label="Guarded" className={iconClass}><title>Destructive actions ask for the name</title></Shield>;
  }
  return null;
}

/** A row that opens one tab of the connection. */
function ViewRow({ cid, depth, label, spec, right }: { cid: string; depth: number; label: string; spec: Omit<TabSpec, "connection">; right?: string }) {
  const selected = useSelectedTabId() === rowTabId(cid, spec);
  const Icon = tabIcon({ kind: spec.kind, section: spec.section ?? null });
  return (
    <TreeRow
      depth={depth}
      label={label}
      icon={<Icon aria-hidden="true" className={iconClass} />}
      selected={selected}
      onActivate={() => openTab(cid, spec)}
      right={right !== undefined ? <span className="text-xs text-fg-3">{right}</span> : null}
    />
  );
}

function FolderRow({ id, depth, label, right, children }: { id: string; depth: number; label: string; right?: string; children: ReactNode }) {
  const open = useNodeOpen(id);
  const toggle = () => explorerStore.getState().toggle(id);
  const Icon = open ? FolderOpen : FolderClosed;
  return (
    <>
      <TreeRow
        depth={depth}
        label={label}
        icon={<Icon aria-hidden="true" className={iconClass} />}
        expanded={open}
        onActivate={toggle}
        right={right !== undefined ? <span className="truncate text-xs text-fg-3">{right}</span> : null}
      />
      {open ? children : null}
    </>
  );
}

interface ObjectTotals {
  object_totals?: { connections?: unknown; channels?: unknown } | null;
}

interface VhostRecord {
  name?: unknown;
  messages?: unknown;
}

function ConnectionChildren({ cid, shown }: { cid: string; shown: boolean }) {
  const vhosts = useLive(treeLive.vhosts.key(cid), () => treeLive.vhosts.fetch(cid), { interval: vhostsIntervalMs, enabled: shown });
  const totals = useLive<ObjectTotals>(treeLive.totals.key(cid), () => treeLive.totals.fetch(cid) as Promise<ObjectTotals>, {
    interval: treeIntervalMs,
    enabled: shown,
  });
  const objectTotals = totals.data?.object_totals;
  const count = (value: unknown) => {
    const figure = finiteOrNull(value);
    return figure === null ? undefined : formatInt(figure);
  };
  const connections = count(objectTotals?.connections);
  const vhostRows = listRows<VhostRecord>(vhosts.data).filter((row): row is VhostRecord & { name: string } => typeof row.name === "string");

  return (
    <div role="group">
      <ViewRow cid={cid} depth={2} label="Overview" spec={{ kind: "overview" }} />
      <ViewRow cid={cid} depth={2} label="Topology" spec={{ kind: "topology" }} />
      <FolderRow id={nodeIds.runtime(cid)} depth={2} label="Runtime" right={connections === undefined ? undefined : `${connections} conns`}>
        <div role="group">
          <ViewRow cid={cid} depth={3} label="Nodes" spec={{ kind: "nodes" }} />
          <ViewRow cid={cid} depth={3} label="Connections" spec={{ kind: "connections" }} right={connections} />
          <ViewRow cid={cid} depth={3} label="Channels" spec={{ kind: "channels" }} right={count(objectTotals?.channels)} />
        </div>
      </FolderRow>
      <FolderRow id={nodeIds.admin(cid)} depth={2} label="Admin" right="users, vhosts, policies">
        <div role="group">
          {adminSections.map((section) => (
            <ViewRow key={section.id} cid={cid} depth={3} label={section.label} spec={{ kind: "admin", section: section.id }} />
          ))}
        </div>
      </FolderRow>
      {vhosts.data === undefined ? (
        vhosts.error !== null ? (
          <TreeNote depth={2} tone="danger">
            {vhosts.error}
          </TreeNote>
        ) : (
          <TreeNote depth={2}>Loading vhosts…</TreeNote>
        )
      ) : (
        vhostRows.map((vhost) => (
          <VhostNode key={vhost.name} cid={cid} vhost={vhost.name} messages={finiteOrNull(vhost.messages)} shown={shown} />
        ))
      )}
    </div>
  );
}

export function ConnectionNode({ profile, shown }: { profile: ConnectionSummary; shown: boolean }) {
  const cid = profile.id;
  const session = useConnectionsStore((state) => state.sessions[cid]);
  const connecting = useConnectionsStore((state) => Boolean(state.connecting[cid]));
  const connectError = useConnectionsStore((state) => state.connectErrors[cid]);
  const connect = useConnectionsStore((state) => state.connect);
  const connected = session !== undefined;
  const id = nodeIds.connection(cid);
  const open = useNodeOpen(id) && connected;

  // A connection that becomes connected opens by itself.
  const wasConnected = useRef(connected);
  useEffect(() => {
    if (connected && !wasConnected.current) explorerStore.getState().setOpen(id, true);
    wasConnected.current = connected;
  }, [connected, id]);

  const nodes = useLive<unknown>(treeLive.nodes.key(cid), () => treeLive.nodes.fetch(cid), {
    interval: treeIntervalMs,
    enabled: shown && connected,
  });
  const problems = useMemo(() => listRows<NodeRecord>(nodes.data).flatMap((node) => nodeProblems(node)), [nodes.data]);

  const toggle = () => {
    if (connected) explorerStore.getState().toggle(id);
  };
  const onKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (connected || event.key !== "Enter") return false;
    event.preventDefault();
    void connect(cid);
    return true;
  };
  const title = `${profile.name}\n${profile.summary}${connected ? "" : "\nDouble-click or Enter to connect"}`;
  const color = connectionColor(cid, profile.color);

  return (
    <>
      <TreeRow
        depth={1}
        slot="connection-row"
        label={profile.name}
        icon={<ConnectionBadge name={profile.name} color={color} />}
        expanded={connected ? open : undefined}
        onActivate={toggle}
        onDoubleClick={connected ? undefined : () => void connect(cid)}
        onKey={onKey}
        title={title}
        menu={{ kind: "connection", cid }}
        right={
          <span className="flex shrink-0 items-center gap-1.5">
            <ProblemMark problems={connected ? problems : []} />
            <LockMark profile={profile} />
            <ConnectionStatus
              name={profile.name}
              connecting={connecting}
              connected={connected}
              serverVersion={session?.serverVersion ?? null}
              connectError={connectError}
              onRetry={() => void connect(cid)}
            />
            <RowActions label={`Actions for ${profile.name}`} entries={() => connectionMenu(cid)} />
          </span>
        }
      />
      {open ? <ConnectionChildren cid={cid} shown={shown} /> : null}
    </>
  );
}
