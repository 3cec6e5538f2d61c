// The tree when nothing is searched: "All clusters", then one folder per environment with its profiles.
import { FolderClosed, FolderOpen, Globe, Plus } from "lucide-react";
import { useConnectionsStore } from "../data/connectionsStore";
import type { ConnectionSummary, Environment } from "../data/profiles";
import { Button } from "../kit/Button";
import { environmentOptions } from "../kit/connectionColor";
import { openTab } from "../shell/tabs/openTab";
import { useUiStore } from "../shell/uiStore";
import { ConnectionNode } from "./ConnectionNode";
import { explorerStore, useNodeOpen } from "./explorerStore";
import { rowTabId } from "./rowTab";
import { environmentOrder, nodeIds } from "./treeNodes";
import { TreeRow } from "./TreeRow";
import { useSelectedTabId } from "./useSelectedTabId";

const iconClass = "size-3.5 shrink-0 text-fg-3";

function EnvironmentFolder({ environment, members, shown }: { environment: Environment; members: ConnectionSummary[]; shown: boolean }) {
  const id = nodeIds.folder(environment);
  const open = useNodeOpen(id);
  const label = environmentOptions.find((option) => option.id === environment)?.label ?? environment;
  const Icon = open ? FolderOpen : FolderClosed;
  return (
    <>
      <TreeRow
        depth={0}
        slot="environment-row"
        label={label}
        icon={<Icon aria-hidden="true" className={iconClass} />}
        expanded={open}
        onActivate={() => explorerStore.getState().toggle(id)}
        menu={{ kind: "environment", environment }}
        right={<span className="text-xs text-fg-3">{members.length}</span>}
      />
      {open ? (
        <div role="group">
          {members.map((profile) => (
            <ConnectionNode key={profile.id} profile={profile} shown={shown} />
          ))}
        </div>
      ) : null}
    </>
  );
}

export function ExplorerTree({ shown }: { shown: boolean }) {
  const profiles = useConnectionsStore((state) => state.profiles);
  const profilesLoaded = useConnectionsStore((state) => state.profilesLoaded);
  const globalSelected = useSelectedTabId() === rowTabId(null, { kind: "global" });

  if (profilesLoaded && profiles.length === 0) {
    return (
      <div className="flex flex-col items-start gap-2 px-3 py-4 text-sm text-fg-3">
        <p>No connections yet. Add one with its management API URL to browse its queues.</p>
        <Button variant="secondary" size="sm" onClick={() => useUiStore.getState().setConnectionDialog({ mode: "new" })}>
          <Plus aria-hidden="true" />
          New connection
        </Button>
      </div>
    );
  }
  return (
    <>
      <TreeRow
        depth={0}
        slot="all-clusters-row"
        label="All clusters"
        icon={<Globe aria-hidden="true" className={iconClass} />}
        title="Global overview: health and problems of every connected cluster"
        selected={globalSelected}
        onActivate={() => openTab(null, { kind: "global" })}
        right={<span className="text-xs text-fg-3">{profiles.length}</span>}
      />
      {environmentOrder.map((environment) => {
        const members = profiles.filter((profile) => profile.environment === environment);
        return members.length === 0 ? null : <EnvironmentFolder key={environment} environment={environment} members={members} shown={shown} />;
      })}
    </>
  );
}
