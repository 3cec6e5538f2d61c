// The Virtual hosts section's rows and what its cells say. Plain logic.
import type { Tone } from "../../kit/tone";
import { parseTags } from "../shared/text";
import type { LimitEntry, PermissionEntry } from "../users/userRows";

export const queueTypes = ["classic", "quorum", "stream"] as const;
export type QueueType = (typeof queueTypes)[number];

/** The columns GET vhosts is asked for. */
export const vhostColumns = [
  "name",
  "description",
  "tags",
  "default_queue_type",
  "tracing",
  "messages",
  "messages_ready",
  "messages_unacknowledged",
  "message_stats.publish_details.rate",
  "message_stats.deliver_get_details.rate",
  "cluster_state",
  "protected_from_deletion",
].join(",");

export interface BrokerVhost {
  name: string;
  description?: string;
  tags?: unknown;
  default_queue_type?: string;
  tracing?: boolean;
  messages?: number;
  messages_ready?: number;
  messages_unacknowledged?: number;
  message_stats?: { publish_details?: { rate?: number }; deliver_get_details?: { rate?: number } };
  cluster_state?: Record<string, string>;
  protected_from_deletion?: boolean;
  metadata?: { description?: string; tags?: unknown; default_queue_type?: string };
}

export interface VhostsData {
  vhosts: BrokerVhost[];
  permissions: PermissionEntry[];
  vhostLimits: LimitEntry[];
}

export interface VhostRow {
  v: BrokerVhost;
  name: string;
  tags: string[];
  queueType: string;
  perms: PermissionEntry[];
  limits: Record<string, number>;
}

/** A vhost's default queue type; a missing one, or the broker's "undefined", is classic. */
export function vhostQueueType(vhost: Pick<BrokerVhost, "default_queue_type">): string {
  const type = vhost.default_queue_type;
  return type === undefined || type === null || type === "" || type === "undefined" ? "classic" : type;
}

/** A vhost's description, from its own field or its metadata; empty when it has none. */
export function vhostDescription(vhost: BrokerVhost): string {
  return vhost.description ?? vhost.metadata?.description ?? "";
}

export function buildVhostRows(data: VhostsData): VhostRow[] {
  return data.vhosts.map((vhost) => ({
    v: vhost,
    name: vhost.name,
    tags: vhost.tags !== undefined ? parseTags(vhost.tags) : parseTags(vhost.metadata?.tags),
    queueType: vhostQueueType(vhost),
    perms: data.permissions.filter((entry) => entry.vhost === vhost.name),
    limits: data.vhostLimits.find((entry) => entry.vhost === vhost.name)?.value ?? {},
  }));
}

/** The cluster state of a vhost: how many of its nodes run it. */
export function clusterStateLook(state: Record<string, string> | undefined): { tone: Tone; text: string } {
  const values = Object.values(state ?? {});
  if (values.length === 0) return { tone: "idle", text: "–" };
  const running = values.filter((value) => value === "running").length;
  if (running === values.length) return { tone: "ok", text: `running ${running}/${values.length}` };
  return { tone: "warn", text: `${running}/${values.length} running` };
}

/** Whether a vhost stays under the section's filter: its name or description holds the text. */
export function vhostMatches(row: VhostRow, filter: string): boolean {
  const needle = filter.trim().toLowerCase();
  return row.name.toLowerCase().includes(needle) || vhostDescription(row.v).toLowerCase().includes(needle);
}

/** The key of the queue counts' live entry for these vhosts; null while there are none. */
export function queueCountsKey(connectionId: string, names: readonly string[]): string | null {
  return names.length === 0 ? null : `${connectionId}:admin:vhost-queue-counts:${names.join("\u0000")}`;
}
