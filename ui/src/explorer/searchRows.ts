// The Explorer's rows while its search box holds text: per environment folder and profile, the
// profile's matching views, then each virtual host that was found or holds something found, with its
// found queues, streams and exchanges.
import { adminSections } from "../data/connectionsStore";
import type { ConnectionSummary, Environment } from "../data/profiles";
import { environmentOptions } from "../kit/connectionColor";
import type { FoundObject } from "../palette";
import type { TabSpec } from "../shell/tabs/tab";
import { environmentOrder } from "./treeNodes";

export type SearchRow =
  | { kind: "environment"; key: string; environment: Environment; label: string; count: number }
  | { kind: "profile"; key: string; profile: ConnectionSummary; connected: boolean }
  | { kind: "view"; key: string; cid: string; label: string; spec: Omit<TabSpec, "connection"> }
  | { kind: "vhost"; key: string; cid: string; vhost: string }
  | { kind: "object"; key: string; found: FoundObject };

/** The places of a connected profile, in the order the search lists them. */
export const connectionViews: readonly { label: string; spec: Omit<TabSpec, "connection"> }[] = [
  { label: "Overview", spec: { kind: "overview" } },
  { label: "Topology", spec: { kind: "topology" } },
  { label: "Nodes", spec: { kind: "nodes" } },
  { label: "Connections", spec: { kind: "connections" } },
  { label: "Channels", spec: { kind: "channels" } },
  ...adminSections.map((section) => ({ label: section.label, spec: { kind: "admin" as const, section: section.id } })),
];

const collator = new Intl.Collator();

const holds = (text: string, query: string) => text.toLowerCase().includes(query);

function profileRows(profile: ConnectionSummary, connected: boolean, query: string, found: readonly FoundObject[]): SearchRow[] {
  const rows: SearchRow[] = [];
  const cid = profile.id;
  if (connected) {
    for (const view of connectionViews) {
      if (holds(view.label, query)) rows.push({ kind: "view", key: `view:${cid}:${view.label}`, cid, label: view.label, spec: view.spec });
    }
  }
  const mine = found.filter((object) => object.cid === cid);
  const vhosts = [...new Set(mine.map((object) => object.vhost))].sort(collator.compare);
  for (const vhost of vhosts) {
    rows.push({ kind: "vhost", key: `vhost:${cid}:${vhost}`, cid, vhost });
    for (const object of mine) {
      if (object.kind === "vhost" || object.vhost !== vhost) continue;
      rows.push({ kind: "object", key: `obj:${cid}:${object.kind}:${object.vhost}:${object.name}`, found: object });
    }
  }
  if (rows.length === 0 && !holds(profile.name, query)) return [];
  return [{ kind: "profile", key: `profile:${cid}`, profile, connected }, ...rows];
}

/** Every result row, in tree order; none for a blank query. */
export function searchRows(
  profiles: readonly ConnectionSummary[],
  connectedIds: ReadonlySet<string>,
  query: string,
  found: readonly FoundObject[],
): SearchRow[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === "") return [];
  const rows: SearchRow[] = [];
  for (const environment of environmentOrder) {
    const members = profiles.filter((profile) => profile.environment === environment);
    const below = members.flatMap((profile) => profileRows(profile, connectedIds.has(profile.id), wanted, found));
    if (below.length === 0) continue;
    const label = environmentOptions.find((option) => option.id === environment)?.label ?? environment;
    rows.push({ kind: "environment", key: `env:${environment}`, environment, label, count: members.length }, ...below);
  }
  return rows;
}

/** What Enter in the search box opens: the first row below the profiles that opens something, else the first profile. */
export function enterTarget(rows: readonly SearchRow[]): SearchRow | null {
  return rows.find((row) => row.kind === "view" || row.kind === "vhost" || row.kind === "object") ?? rows.find((row) => row.kind === "profile") ?? null;
}
