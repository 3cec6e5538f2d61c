// The Explorer's node ids, which nodes start open, and which nodes lead to a tab's object.
import type { Environment } from "../data/profiles";
import type { Tab } from "../shell/tabs/tab";

export const environmentOrder: readonly Environment[] = ["production", "staging", "development", "test"];

export type GroupKind = "queues" | "streams" | "exchanges";

export const nodeIds = {
  folder: (environment: Environment) => `f:${environment}`,
  connection: (cid: string) => `c:${cid}`,
  runtime: (cid: string) => `r:${cid}`,
  admin: (cid: string) => `a:${cid}`,
  vhost: (cid: string, vhost: string) => `v:${cid}:${vhost}`,
  group: (cid: string, vhost: string, group: GroupKind) => `g:${cid}:${vhost}:${group}`,
};

/** Environment folders start open; every other node starts closed. */
export function isNodeOpen(open: Readonly<Record<string, boolean>>, id: string): boolean {
  return open[id] ?? id.startsWith("f:");
}

const runtimeKinds: ReadonlySet<string> = new Set(["nodes", "connections", "channels"]);
const vhostKinds: ReadonlySet<string> = new Set(["queue", "exchange", "queues", "exchanges", "streams"]);

/** The nodes on the way to a tab's object; none for a tab without a connection. */
export function nodesToReveal(
  tab: Pick<Tab, "kind" | "connection" | "vhost">,
  environment: Environment | undefined,
): string[] {
  const cid = tab.connection?.id;
  if (!cid) return [];
  const ids = [nodeIds.connection(cid)];
  if (environment) ids.push(nodeIds.folder(environment));
  if (runtimeKinds.has(tab.kind)) ids.push(nodeIds.runtime(cid));
  if (tab.kind === "admin") ids.push(nodeIds.admin(cid));
  if (vhostKinds.has(tab.kind) && tab.vhost !== null) {
    ids.push(nodeIds.vhost(cid, tab.vhost));
    if (tab.kind === "queue") ids.push(nodeIds.group(cid, tab.vhost, "queues"), nodeIds.group(cid, tab.vhost, "streams"));
    if (tab.kind === "exchange") ids.push(nodeIds.group(cid, tab.vhost, "exchanges"));
  }
  return ids;
}

/** The open-state map with these nodes opened, or the same map when all of them already are. */
export function withOpened(open: Readonly<Record<string, boolean>>, ids: readonly string[]): Readonly<Record<string, boolean>> {
  const closed = ids.filter((id) => !isNodeOpen(open, id));
  if (closed.length === 0) return open;
  return { ...open, ...Object.fromEntries(closed.map((id) => [id, true])) };
}

/** Only environment folders keep their state across restarts; anything else read back is dropped. */
export function storedFolders(value: unknown): Record<string, boolean> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  const folders: Record<string, boolean> = {};
  for (const [id, flag] of Object.entries(value)) {
    if (id.startsWith("f:") && typeof flag === "boolean") folders[id] = flag;
  }
  return folders;
}
