// The Explorer in search mode: matching connections, views and broker objects instead of the tree.
import { ArrowRightLeft, Box, Folder, Inbox, Waves } from "lucide-react";
import { useConnectionsStore } from "../data/connectionsStore";
import { ConnectionBadge } from "../kit/ConnectionBadge";
import { connectionColor } from "../kit/connectionColor";
import { formatCompact } from "../kit/format";
import { Emphasised, type SearchFailure } from "../palette";
import { openTab } from "../shell/tabs/openTab";
import { tabIcon } from "../shell/tabs/tabIcons";
import { exchangeLabel } from "../shell/tabs/tabTitles";
import type { SearchRow } from "./searchRows";
import { TreeNote, TreeRow } from "./TreeRow";

const iconClass = "size-3.5 shrink-0 text-fg-3";

/** Opens what a result row stands for; a profile that isn't connected is connected instead. */
export function activateSearchRow(row: SearchRow): void {
  switch (row.kind) {
    case "profile":
      if (row.connected) openTab(row.profile.id, { kind: "overview" });
      else void useConnectionsStore.getState().connect(row.profile.id);
      return;
    case "view":
      openTab(row.cid, row.spec);
      return;
    case "vhost":
      openTab(row.cid, { kind: "queues", vhost: row.vhost });
      return;
    case "object":
      openTab(row.found.cid, { kind: row.found.kind === "exchange" ? "exchange" : "queue", vhost: row.found.vhost, name: row.found.name });
      return;
    case "environment":
      return;
  }
}

function ResultRow({ row, query }: { row: SearchRow; query: string }) {
  const activate = () => activateSearchRow(row);
  switch (row.kind) {
    case "environment":
      return (
        <TreeRow
          depth={0}
          label={row.label}
          icon={<Folder aria-hidden="true" className={iconClass} />}
          menu={{ kind: "environment", environment: row.environment }}
          right={<span className="text-xs text-fg-3">{row.count}</span>}
        />
      );
    case "profile":
      return (
        <TreeRow
          depth={1}
          slot="connection-row"
          label={<Emphasised text={row.profile.name} query={query} />}
          icon={<ConnectionBadge name={row.profile.name} color={connectionColor(row.profile.id, row.profile.color)} />}
          title={`${row.profile.name}\n${row.profile.summary}`}
          onActivate={activate}
          menu={{ kind: "connection", cid: row.profile.id }}
        />
      );
    case "view": {
      const Icon = tabIcon({ kind: row.spec.kind, section: row.spec.section ?? null });
      return (
        <TreeRow depth={2} label={<Emphasised text={row.label} query={query} />} icon={<Icon aria-hidden="true" className={iconClass} />} onActivate={activate} />
      );
    }
    case "vhost":
      return (
        <TreeRow
          depth={2}
          label={<Emphasised text={row.vhost} query={query} />}
          icon={<Box aria-hidden="true" className={iconClass} />}
          title={`Virtual host ${row.vhost}`}
          onActivate={activate}
          menu={{ kind: "vhost", cid: row.cid, vhost: row.vhost }}
        />
      );
    case "object": {
      const { found } = row;
      if (found.kind === "exchange") {
        return (
          <TreeRow
            depth={3}
            slot="exchange-row"
            label={<Emphasised text={exchangeLabel(found.name)} query={query} />}
            icon={<ArrowRightLeft aria-hidden="true" className={iconClass} />}
            onActivate={activate}
            menu={{ kind: "exchange", cid: found.cid, vhost: found.vhost, name: found.name }}
            right={<span className="text-xs text-fg-3">{found.type ?? ""}</span>}
          />
        );
      }
      const stream = found.type === "stream";
      const Icon = stream ? Waves : Inbox;
      return (
        <TreeRow
          depth={3}
          slot="queue-row"
          label={<Emphasised text={found.name} query={query} />}
          icon={<Icon aria-hidden="true" className={iconClass} />}
          onActivate={activate}
          menu={{ kind: "queue", cid: found.cid, vhost: found.vhost, name: found.name, stream }}
          right={<span className="text-xs text-fg-3">{found.messages === undefined ? "" : formatCompact(found.messages)}</span>}
        />
      );
    }
  }
}

export function SearchResults({
  rows,
  query,
  loading,
  failures,
}: {
  rows: readonly SearchRow[];
  query: string;
  loading: boolean;
  failures: readonly SearchFailure[];
}) {
  const profiles = useConnectionsStore((state) => state.profiles);
  const nameOf = (cid: string) => profiles.find((profile) => profile.id === cid)?.name ?? cid;
  return (
    <div data-slot="search-results">
      {rows.map((row) => (
        <ResultRow key={row.key} row={row} query={query} />
      ))}
      {failures.map((failure) => (
        <TreeNote key={failure.cid} depth={0} tone="danger">
          {`Couldn't search ${nameOf(failure.cid)}: ${failure.error}`}
        </TreeNote>
      ))}
      {rows.length === 0 && loading ? <TreeNote depth={0}>Searching connected clusters…</TreeNote> : null}
      {rows.length === 0 && !loading && failures.length === 0 ? <TreeNote depth={0}>{`Nothing matches “${query.trim()}”.`}</TreeNote> : null}
      {rows.length > 0 && loading ? <TreeNote depth={0}>Searching…</TreeNote> : null}
    </div>
  );
}
