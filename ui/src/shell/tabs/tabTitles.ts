// What a tab is called: its title, its subtitle and the labels inside them.
import { adminSections } from "../../data/connectionsStore";
import type { Tab, TabKind } from "./tab";

/** The title of each kind for a tab that shows no single object. */
export const kindTitles: Record<TabKind, string> = {
  global: "All clusters",
  overview: "Overview",
  topology: "Topology",
  nodes: "Nodes",
  connections: "Connections",
  channels: "Channels",
  queues: "Queues",
  streams: "Streams",
  exchanges: "Exchanges",
  queue: "Queue",
  exchange: "Exchange",
  admin: "Admin",
};

// Lists that can be narrowed to one vhost say which.
const vhostScopedKinds: ReadonlySet<TabKind> = new Set(["queues", "exchanges", "streams", "topology"]);

/** The default exchange has the empty name, which would show as nothing. */
export function exchangeLabel(name: string): string {
  return name === "" ? "(AMQP default)" : name;
}

export function adminSectionLabel(id: string | null): string {
  return adminSections.find((section) => section.id === id)?.label ?? "Admin";
}

export function tabTitle(tab: Pick<Tab, "kind" | "vhost" | "name" | "section">): string {
  if (tab.kind === "queue") return tab.name ?? "";
  if (tab.kind === "exchange") return exchangeLabel(tab.name ?? "");
  if (tab.kind === "admin") return `Admin · ${adminSectionLabel(tab.section)}`;
  if (vhostScopedKinds.has(tab.kind) && tab.vhost !== null) return `${kindTitles[tab.kind]} · ${tab.vhost}`;
  return kindTitles[tab.kind];
}

export function tabSubtitle(tab: Pick<Tab, "connection">): string {
  return tab.connection?.name ?? "Workspace";
}

/** The last crumb of the breadcrumb: the object or section itself, else the kind. */
export function crumbLabel(tab: Pick<Tab, "kind" | "name" | "section">): string {
  if (tab.kind === "queue") return tab.name ?? "";
  if (tab.kind === "exchange") return exchangeLabel(tab.name ?? "");
  if (tab.kind === "admin") return adminSectionLabel(tab.section);
  return kindTitles[tab.kind];
}

/** Queue and exchange names are data, shown in the data font. */
export function namesAnObject(tab: Pick<Tab, "kind">): boolean {
  return tab.kind === "queue" || tab.kind === "exchange";
}

/** The tooltip of a tab in the strip, one line per fact. */
export function tabTooltip(tab: Tab, pane: number | null): string {
  const what = namesAnObject(tab) && tab.vhost !== null ? `${tabTitle(tab)} · vhost ${tab.vhost}` : tabTitle(tab);
  const where = tab.connection ? `${tabSubtitle(tab)} · ${tab.connection.summary}` : tabSubtitle(tab);
  return [what, where, ...(pane === null ? [] : [`In pane ${pane + 1}`])].join("\n");
}
