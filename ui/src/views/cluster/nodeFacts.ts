// What the overview and nodes views derive from node records: health, state, resource facts, alarm
// chips and memory by category. Plain logic, no React.
import { formatBytes, formatInt, formatPercent } from "../../kit/format";
import { finiteOrNull, nodeProblems, type NodeRecord } from "../../problems";

/** A node as the nodes list asks for it. */
export interface NodeRow extends NodeRecord {
  name: string;
  type?: string;
  uptime?: number;
  proc_used?: number;
  proc_total?: number;
  enabled_plugins?: string[];
  being_drained?: boolean;
  run_queue?: number;
  processors?: number;
  os_pid?: string;
  erlang_version?: string;
  rabbitmq_version?: string;
}

export type NodeHealth = "ok" | "warn" | "crit";

/** "crit" when one of the node's problems is critical, "warn" when it has any, else "ok". */
export function nodeHealth(node: NodeRecord): NodeHealth {
  const problems = nodeProblems(node);
  if (problems.some((problem) => problem.severity === "crit")) return "crit";
  return problems.length > 0 ? "warn" : "ok";
}

/** A node's state as its inspector words it. */
export function nodeState(node: Pick<NodeRow, "running" | "being_drained">): "down" | "draining" | "running" {
  if (node.running !== true) return "down";
  return node.being_drained === true ? "draining" : "running";
}

/** Used memory against the limit, for sorting: 0 without a limit. */
export function memoryShare(node: Pick<NodeRow, "mem_used" | "mem_limit">): number {
  const used = finiteOrNull(node.mem_used);
  const limit = finiteOrNull(node.mem_limit);
  return used !== null && limit !== null && limit > 0 ? used / limit : 0;
}

/** "{used} of {limit} ({share})", or null without both figures. */
export function memoryFact(node: Pick<NodeRow, "mem_used" | "mem_limit">): string | null {
  const used = finiteOrNull(node.mem_used);
  const limit = finiteOrNull(node.mem_limit);
  if (used === null || limit === null) return null;
  const share = limit > 0 ? ` (${formatPercent(used / limit)})` : "";
  return `${formatBytes(used)} of ${formatBytes(limit)}${share}`;
}

/** "{free} (limit {limit})", or null without the free figure. */
export function diskFact(node: Pick<NodeRow, "disk_free" | "disk_free_limit">): string | null {
  const free = finiteOrNull(node.disk_free);
  if (free === null) return null;
  return `${formatBytes(free)} (limit ${formatBytes(finiteOrNull(node.disk_free_limit))})`;
}

/** "{used} / {total}", or null without the used figure. */
export function usedOfTotal(used: unknown, total: unknown): string | null {
  const value = finiteOrNull(used);
  if (value === null) return null;
  return `${formatInt(value)} / ${formatInt(finiteOrNull(total))}`;
}

/** The alarm chips of a node, in the list's order. */
export function nodeAlarms(node: NodeRecord): string[] {
  const alarms: string[] = [];
  if (node.mem_alarm === true) alarms.push("memory");
  if (node.disk_free_alarm === true) alarms.push("disk");
  if (Array.isArray(node.partitions) && node.partitions.length > 0) alarms.push("partition");
  if (node.running === false) alarms.push("down");
  return alarms;
}

/** The node's partitions as text, or null when it sees every node. */
export function partitionsText(node: NodeRecord): string | null {
  return Array.isArray(node.partitions) && node.partitions.length > 0 ? node.partitions.map(String).join(", ") : null;
}

/** How many plugins a node has enabled. */
export const pluginCount = (node: Pick<NodeRow, "enabled_plugins">) =>
  Array.isArray(node.enabled_plugins) ? node.enabled_plugins.length : 0;

/** One category of a node's memory, with its share of the largest. */
export interface MemoryCategory {
  name: string;
  bytes: number;
  share: number;
}

/** The eight largest numeric categories above 0, largest first; underscores in names become blanks. */
export function memoryByCategory(memory: unknown, shown = 8): MemoryCategory[] {
  if (typeof memory !== "object" || memory === null || Array.isArray(memory)) return [];
  const categories = Object.entries(memory as Record<string, unknown>)
    .map(([name, value]) => ({ name: name.replaceAll("_", " "), bytes: finiteOrNull(value) ?? 0 }))
    .filter((category) => category.bytes > 0)
    .sort((a, b) => b.bytes - a.bytes)
    .slice(0, shown);
  const largest = categories[0]?.bytes ?? 0;
  return categories.map((category) => ({ ...category, share: largest > 0 ? category.bytes / largest : 0 }));
}

/** The node that opens selected in the nodes tab: the first not healthy, else the first. */
export function firstNodeToSelect(nodes: readonly NodeRow[]): string | null {
  return (nodes.find((node) => nodeHealth(node) !== "ok") ?? nodes[0])?.name ?? null;
}
