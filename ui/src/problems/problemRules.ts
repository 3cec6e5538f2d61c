// What counts as wrong with a queue or a node, for every view that colours, marks or lists problems.
// Pure functions over the management API's records with fixed thresholds. A numeric field that is
// not a finite number (missing, null, text, NaN) counts as missing.
import { formatInt } from "../kit/format";

export type ProblemSeverity = "crit" | "warn";

/** The tab that shows a problem's object. */
export type ProblemTarget =
  | { kind: "queue"; vhost: string; name: string; view: "overview" | "messages" }
  | { kind: "nodes"; focus: string }
  | { kind: "overview" };

export interface Problem {
  /** Stable per object and rule. */
  id: string;
  severity: ProblemSeverity;
  title: string;
  detail: string;
  /** The queue's or node's name, or "management API". */
  object: string;
  target: ProblemTarget;
}

export const problemThresholds = {
  /** Ready messages from which a queue that has consumers is backing up. */
  backlog: 10000,
  /** Ready messages from which a queue without consumers is critical. */
  noConsumersCrit: 1000,
  /** Ready messages from which a queue without consumers is a warning. */
  noConsumersWarn: 100,
  /** Unacknowledged messages from which a queue is a warning. */
  unacked: 1000,
  /** Share of the memory limit in use from which a node is a warning. */
  nearLimit: 0.85,
  /** Free disk below this multiple of the free-disk limit is a warning. */
  diskHeadroom: 2,
} as const;

/** File descriptors and sockets warn from this share of their totals. */
const resourceShareWarn = 0.9;

const notRunningStates: ReadonlySet<string> = new Set(["down", "crashed", "stopped", "minority"]);

/** A queue as the management API lists it; only these fields are read. */
export interface QueueRecord {
  vhost?: unknown;
  name?: unknown;
  type?: unknown;
  state?: unknown;
  messages?: unknown;
  messages_ready?: unknown;
  messages_unacknowledged?: unknown;
  consumers?: unknown;
}

/** A node as the management API lists it; only these fields are read. */
export interface NodeRecord {
  name?: unknown;
  running?: unknown;
  mem_alarm?: unknown;
  mem_used?: unknown;
  mem_limit?: unknown;
  disk_free_alarm?: unknown;
  disk_free?: unknown;
  disk_free_limit?: unknown;
  fd_used?: unknown;
  fd_total?: unknown;
  sockets_used?: unknown;
  sockets_total?: unknown;
  partitions?: unknown;
}

/** The value when it is a finite number, else null. */
export function finiteOrNull(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function count(value: unknown): number {
  return finiteOrNull(value) ?? 0;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

const deadLetterPattern = /(^|[.\-_])(dlq|dead[-_.]?letters?)([.\-_]|$)/i;

/** Whether a queue's name marks it as a dead-letter queue (dlq, dead-letter, dead_letters, …). */
export function isDeadLetterName(name: string): boolean {
  return deadLetterPattern.test(name);
}

/** The first rule that applies to the queue, or null. */
export function queueProblem(queue: QueueRecord): Problem | null {
  const vhost = text(queue.vhost);
  const name = text(queue.name);
  const state = text(queue.state);
  const ready = count(queue.messages_ready);
  const consumers = count(queue.consumers);
  const unacked = count(queue.messages_unacknowledged);
  const base = { id: `queue:${vhost}:${name}`, object: name };
  const target = (view: "overview" | "messages"): ProblemTarget => ({ kind: "queue", vhost, name, view });

  if (notRunningStates.has(state)) {
    return { ...base, severity: "crit", title: "Queue not running", detail: `State: ${state}`, target: target("overview") };
  }
  if (queue.type === "stream") return null;
  if (isDeadLetterName(name)) {
    if (!(ready > 0)) return null;
    return {
      ...base,
      severity: "warn",
      title: "Dead letters waiting",
      detail: `${formatInt(ready)} messages in ${vhost}`,
      target: target("messages"),
    };
  }
  if (consumers > 0 && ready >= problemThresholds.backlog) {
    return {
      ...base,
      severity: "crit",
      title: "Queue backing up",
      detail: `${formatInt(ready)} ready · above ${formatInt(problemThresholds.backlog)}, ${consumers} consumers`,
      target: target("overview"),
    };
  }
  if (!(consumers > 0) && ready >= problemThresholds.noConsumersWarn) {
    const critical = ready >= problemThresholds.noConsumersCrit;
    const reached = critical ? problemThresholds.noConsumersCrit : problemThresholds.noConsumersWarn;
    return {
      ...base,
      severity: critical ? "crit" : "warn",
      title: "No consumers",
      detail: `${formatInt(ready)} waiting · above ${formatInt(reached)}`,
      target: target("overview"),
    };
  }
  if (unacked >= problemThresholds.unacked) {
    return {
      ...base,
      severity: "warn",
      title: "Many unacknowledged",
      detail: `${formatInt(unacked)} unacked · above ${formatInt(problemThresholds.unacked)}`,
      target: target("overview"),
    };
  }
  return null;
}

export type BadgeTone = "ok" | "warn" | "crit" | "idle";

const badgeLabels: Record<string, string> = {
  "Dead letters waiting": "Dead letters",
  "Many unacknowledged": "Unacked pile-up",
};

/** The badge of a queue's state column: its problem when it has one, else its state. */
export function queueStateBadge(queue: QueueRecord): { tone: BadgeTone; label: string } {
  const problem = queueProblem(queue);
  if (problem) return { tone: problem.severity, label: badgeLabels[problem.title] ?? problem.title };
  const state = text(queue.state);
  if (state === "idle") return { tone: "idle", label: "Idle" };
  if (state === "flow") return { tone: "warn", label: "Flow control" };
  if (state !== "" && state !== "running" && state !== "live") {
    return { tone: "idle", label: state.charAt(0).toUpperCase() + state.slice(1) };
  }
  return { tone: "ok", label: "Running" };
}

/** used ÷ total, or 0 when the total is missing or not above 0 or the used value is missing. */
function share(used: unknown, total: unknown): number {
  const usedValue = finiteOrNull(used);
  const totalValue = finiteOrNull(total);
  if (usedValue === null || totalValue === null || !(totalValue > 0)) return 0;
  return usedValue / totalValue;
}

/** Every rule that applies to the node. */
export function nodeProblems(node: NodeRecord): Problem[] {
  const name = text(node.name);
  const make = (key: string, severity: ProblemSeverity, title: string, detail: string): Problem => ({
    id: `node:${name}:${key}`,
    severity,
    title,
    detail,
    object: name,
    target: { kind: "nodes", focus: name },
  });

  if (node.running === false) return [make("down", "crit", "Node down", "Not running")];

  const problems: Problem[] = [];
  if (node.mem_alarm === true) {
    problems.push(make("mem", "crit", "Memory alarm", "Publishers are blocked on the whole cluster"));
  } else {
    const memory = share(node.mem_used, node.mem_limit);
    if (memory >= problemThresholds.nearLimit) {
      problems.push(make("mem", "warn", "Memory close to the alarm", `${Math.round(memory * 100)}% of the high watermark`));
    }
  }

  if (node.disk_free_alarm === true) {
    problems.push(make("disk", "crit", "Low free disk", "Publishers are blocked on the whole cluster"));
  } else {
    const free = finiteOrNull(node.disk_free);
    const limit = finiteOrNull(node.disk_free_limit);
    if (free !== null && limit !== null && limit > 0 && free < limit * problemThresholds.diskHeadroom) {
      problems.push(make("disk", "warn", "Free disk close to the limit", "Less than twice the limit is left"));
    }
  }

  if (share(node.fd_used, node.fd_total) >= resourceShareWarn) {
    const detail = `${formatInt(count(node.fd_used))} of ${formatInt(count(node.fd_total))} in use`;
    problems.push(make("fd", "warn", "File descriptors running out", detail));
  }
  if (share(node.sockets_used, node.sockets_total) >= resourceShareWarn) {
    const detail = `${formatInt(count(node.sockets_used))} of ${formatInt(count(node.sockets_total))} in use`;
    problems.push(make("sockets", "warn", "Sockets running out", detail));
  }

  const partitions = Array.isArray(node.partitions) ? node.partitions.map(String) : [];
  if (partitions.length > 0) {
    problems.push(make("partition", "crit", "Network partition", `Cannot see ${partitions.join(", ")}`));
  }
  return problems;
}

const collator = new Intl.Collator();

const severityRank = (severity: ProblemSeverity) => (severity === "crit" ? 0 : 1);

function records<T>(list: unknown): T[] {
  return Array.isArray(list) ? (list.filter((item) => typeof item === "object" && item !== null) as T[]) : [];
}

/** The problems of every node, then of every queue, critical first and then by object; ties keep their order. */
export function clusterProblems(inputs: { nodes?: unknown; queues?: unknown }): Problem[] {
  const found: Problem[] = [];
  for (const node of records<NodeRecord>(inputs.nodes)) found.push(...nodeProblems(node));
  for (const queue of records<QueueRecord>(inputs.queues)) {
    const problem = queueProblem(queue);
    if (problem) found.push(problem);
  }
  return found.sort(
    (a, b) => severityRank(a.severity) - severityRank(b.severity) || collator.compare(a.object, b.object),
  );
}

/** The one problem of a cluster whose problem inputs failed to arrive. */
export function unreachableProblem(errorText: string): Problem {
  return {
    id: "cluster:unreachable",
    severity: "crit",
    title: "Cluster unreachable",
    detail: errorText,
    object: "management API",
    target: { kind: "overview" },
  };
}

export interface ClusterProblemEntry {
  problem: Problem;
  production: boolean;
  cluster: string;
}

/** Critical first, then production clusters, then by cluster name and by object; ties keep their order. */
export function sortAcrossClusters<T extends ClusterProblemEntry>(entries: readonly T[]): T[] {
  return [...entries].sort(
    (a, b) =>
      severityRank(a.problem.severity) - severityRank(b.problem.severity) ||
      Number(b.production) - Number(a.production) ||
      collator.compare(a.cluster, b.cluster) ||
      collator.compare(a.problem.object, b.problem.object),
  );
}
