import { describe, expect, it } from "vitest";
import {
  clusterProblems,
  isDeadLetterName,
  nodeProblems,
  queueProblem,
  queueStateBadge,
  sortAcrossClusters,
  unreachableProblem,
  type NodeRecord,
  type Problem,
  type QueueRecord,
} from "./problemRules";

const queue = (fields: QueueRecord): QueueRecord => ({ vhost: "/", name: "orders", type: "classic", state: "running", ...fields });

describe("isDeadLetterName", () => {
  it.each([
    ["orders.dlq", true],
    ["orders-dlq-archive", true],
    ["DeadLetters", true],
    ["billing_dead_letter", true],
    ["dead.letters", true],
    ["dlq", true],
    ["DLQ.orders", true],
    ["orders.dead-letter", true],
    ["mydlq", false],
    ["deadline", false],
    ["dlqs", false],
    ["orders", false],
    ["", false],
  ])("%j is a dead-letter name: %s", (name, expected) => {
    expect(isDeadLetterName(name)).toBe(expected);
  });
});

describe("queueProblem", () => {
  it.each<[string, QueueRecord, Pick<Problem, "severity" | "title" | "detail"> | null]>([
    ["99 ready without consumers", queue({ messages_ready: 99, consumers: 0 }), null],
    ["100 ready without consumers", queue({ messages_ready: 100, consumers: 0 }), { severity: "warn", title: "No consumers", detail: "100 waiting · above 100" }],
    ["999 ready without consumers", queue({ messages_ready: 999 }), { severity: "warn", title: "No consumers", detail: "999 waiting · above 100" }],
    ["1,000 ready without consumers", queue({ messages_ready: 1000, consumers: 0 }), { severity: "crit", title: "No consumers", detail: "1,000 waiting · above 1,000" }],
    ["9,999 ready with consumers", queue({ messages_ready: 9999, consumers: 3 }), null],
    ["10,000 ready with consumers", queue({ messages_ready: 10000, consumers: 1234 }), { severity: "crit", title: "Queue backing up", detail: "10,000 ready · above 10,000, 1234 consumers" }],
    ["999 unacked", queue({ messages_unacknowledged: 999, consumers: 1 }), null],
    ["1,000 unacked", queue({ messages_unacknowledged: 1000, consumers: 1 }), { severity: "warn", title: "Many unacknowledged", detail: "1,000 unacked · above 1,000" }],
    ["a dead-letter queue with ready messages", queue({ name: "orders.dlq", messages_ready: 5, consumers: 0 }), { severity: "warn", title: "Dead letters waiting", detail: "5 messages in /" }],
    ["a dead-letter queue with nothing ready", queue({ name: "orders.dlq", messages_ready: 0, messages_unacknowledged: 5000 }), null],
    ["a quorum dead-letter queue", queue({ name: "orders.dlq", type: "quorum", messages_ready: 1500, consumers: 0 }), { severity: "warn", title: "Dead letters waiting", detail: "1,500 messages in /" }],
    ["a stream holding millions", queue({ type: "stream", messages: 5_000_000, messages_ready: 5_000_000 }), null],
    ["a stream that is down", queue({ type: "stream", state: "down" }), { severity: "crit", title: "Queue not running", detail: "State: down" }],
    ["a crashed dead-letter queue", queue({ name: "x.dlq", state: "crashed", messages_ready: 3 }), { severity: "crit", title: "Queue not running", detail: "State: crashed" }],
    ["a quorum queue in minority", queue({ type: "quorum", state: "minority" }), { severity: "crit", title: "Queue not running", detail: "State: minority" }],
    ["ready given as text", queue({ messages_ready: "5000" }), null],
    ["ready that is not a number", queue({ messages_ready: Number.NaN }), null],
    ["consumers that are not finite with a backlog", queue({ messages_ready: 20000, consumers: Number.POSITIVE_INFINITY }), { severity: "crit", title: "No consumers", detail: "20,000 waiting · above 1,000" }],
    ["missing fields", { name: "bare" }, null],
  ])("%s", (_, record, expected) => {
    const problem = queueProblem(record);
    if (expected === null) expect(problem).toBeNull();
    else expect(problem).toMatchObject(expected);
  });

  it("identifies the queue and targets the view its rule names", () => {
    expect(queueProblem(queue({ vhost: "billing", name: "a.dlq", messages_ready: 1 }))).toMatchObject({
      id: "queue:billing:a.dlq",
      object: "a.dlq",
      target: { kind: "queue", vhost: "billing", name: "a.dlq", view: "messages" },
    });
    expect(queueProblem(queue({ vhost: "billing", messages_ready: 100 }))?.target).toEqual({
      kind: "queue",
      vhost: "billing",
      name: "orders",
      view: "overview",
    });
  });
});

describe("queueStateBadge", () => {
  it.each<[QueueRecord, string, string]>([
    [queue({ name: "a.dlq", messages_ready: 4 }), "warn", "Dead letters"],
    [queue({ messages_unacknowledged: 2000, consumers: 1 }), "warn", "Unacked pile-up"],
    [queue({ messages_ready: 5000 }), "crit", "No consumers"],
    [queue({ state: "idle" }), "idle", "Idle"],
    [queue({ state: "flow" }), "warn", "Flow control"],
    [queue({ state: "terminated" }), "idle", "Terminated"],
    [queue({ state: "running" }), "ok", "Running"],
    [queue({ state: "live" }), "ok", "Running"],
    [queue({ state: undefined }), "ok", "Running"],
  ])("%j gives %s %s", (record, tone, label) => {
    expect(queueStateBadge(record)).toEqual({ tone, label });
  });
});

describe("nodeProblems", () => {
  const node = (fields: NodeRecord): NodeRecord => ({ name: "rabbit@a", running: true, ...fields });
  const titles = (record: NodeRecord) => nodeProblems(record).map((p) => [p.severity, p.title, p.detail]);

  it.each<[string, NodeRecord, string[][]]>([
    ["a healthy node", node({ mem_used: 100, mem_limit: 1000, disk_free: 5000, disk_free_limit: 1000, fd_used: 10, fd_total: 100 }), []],
    ["a down node with alarms", node({ running: false, mem_alarm: true, disk_free_alarm: true, partitions: ["rabbit@b"] }), [["crit", "Node down", "Not running"]]],
    ["a memory alarm", node({ mem_alarm: true, mem_used: 999, mem_limit: 1000 }), [["crit", "Memory alarm", "Publishers are blocked on the whole cluster"]]],
    ["memory at 0.85", node({ mem_used: 850, mem_limit: 1000 }), [["warn", "Memory close to the alarm", "85% of the high watermark"]]],
    ["memory below 0.85", node({ mem_used: 849, mem_limit: 1000 }), []],
    ["a memory limit of 0", node({ mem_used: 850, mem_limit: 0 }), []],
    ["a missing memory limit", node({ mem_used: 850 }), []],
    ["a disk alarm", node({ disk_free_alarm: true, disk_free: 1, disk_free_limit: 10 }), [["crit", "Low free disk", "Publishers are blocked on the whole cluster"]]],
    ["disk free exactly twice the limit", node({ disk_free: 2000, disk_free_limit: 1000 }), []],
    ["disk free below twice the limit", node({ disk_free: 1999, disk_free_limit: 1000 }), [["warn", "Free disk close to the limit", "Less than twice the limit is left"]]],
    ["a disk limit of 0", node({ disk_free: 0, disk_free_limit: 0 }), []],
    ["disk free unknown", node({ disk_free: null, disk_free_limit: 1000 }), []],
    ["file descriptors at 0.9", node({ fd_used: 900, fd_total: 1000 }), [["warn", "File descriptors running out", "900 of 1,000 in use"]]],
    ["file descriptors below 0.9", node({ fd_used: 899, fd_total: 1000 }), []],
    ["file descriptors without a total", node({ fd_used: 900, fd_total: 0 }), []],
    ["sockets at 0.9", node({ sockets_used: 9000, sockets_total: 10000 }), [["warn", "Sockets running out", "9,000 of 10,000 in use"]]],
    ["sockets with an infinite total", node({ sockets_used: 9, sockets_total: Number.POSITIVE_INFINITY }), []],
    ["a partition", node({ partitions: ["rabbit@b", "rabbit@c"] }), [["crit", "Network partition", "Cannot see rabbit@b, rabbit@c"]]],
    ["no partition", node({ partitions: [] }), []],
    ["running missing", { name: "rabbit@x" }, []],
  ])("%s", (_, record, expected) => {
    expect(titles(record)).toEqual(expected);
  });

  it("gives each problem the node's id, object and nodes target", () => {
    const [problem] = nodeProblems(node({ mem_alarm: true }));
    expect(problem).toMatchObject({ id: "node:rabbit@a:mem", object: "rabbit@a", target: { kind: "nodes", focus: "rabbit@a" } });
  });
});

describe("clusterProblems", () => {
  it("puts a critical queue before a warning node", () => {
    const problems = clusterProblems({
      nodes: [{ name: "node-b", running: true, fd_used: 95, fd_total: 100 }],
      queues: [{ vhost: "/", name: "alpha", state: "down" }],
    });
    expect(problems.map((p) => p.object)).toEqual(["alpha", "node-b"]);
  });

  it("sorts critical problems by object and keeps equal entries in order", () => {
    const problems = clusterProblems({
      nodes: [{ name: "n", running: true, mem_alarm: true, disk_free_alarm: true }],
      queues: [
        { vhost: "/", name: "zeta", messages_ready: 5000 },
        { vhost: "/", name: "beta", messages_ready: 5000 },
        { vhost: "/", name: "n", state: "down" },
      ],
    });
    expect(problems.map((p) => p.id)).toEqual(["queue:/:beta", "node:n:mem", "node:n:disk", "queue:/:n", "queue:/:zeta"]);
  });

  it("reads answers that are not lists as empty", () => {
    expect(clusterProblems({ nodes: null, queues: { items: [] } })).toEqual([]);
  });
});

describe("unreachableProblem", () => {
  it("names the management API and targets the overview", () => {
    expect(unreachableProblem("connection refused")).toEqual({
      id: "cluster:unreachable",
      severity: "crit",
      title: "Cluster unreachable",
      object: "management API",
      detail: "connection refused",
      target: { kind: "overview" },
    });
  });
});

describe("sortAcrossClusters", () => {
  const entry = (cluster: string, production: boolean, severity: "crit" | "warn", object = "q") => ({
    cluster,
    production,
    problem: { id: `${cluster}:${object}`, severity, title: "", detail: "", object, target: { kind: "overview" as const } },
  });

  it.each([
    ["critical on staging before a warning on production", [entry("prod", true, "warn"), entry("stage", false, "crit")], ["stage:q", "prod:q"]],
    ["two critical: production first", [entry("a-stage", false, "crit"), entry("z-prod", true, "crit")], ["z-prod:q", "a-stage:q"]],
    ["then by cluster name", [entry("beta", false, "warn"), entry("Alpha", false, "warn")], ["Alpha:q", "beta:q"]],
    ["then by object", [entry("c", false, "warn", "y"), entry("c", false, "warn", "x")], ["c:x", "c:y"]],
  ])("%s", (_, entries, expected) => {
    expect(sortAcrossClusters(entries).map((e) => e.problem.id)).toEqual(expected);
  });

  it("keeps equal entries in their order", () => {
    const first = { ...entry("c", false, "warn"), tag: 1 };
    const second = { ...entry("c", false, "warn"), tag: 2 };
    expect(sortAcrossClusters([first, second]).map((e) => e.tag)).toEqual([1, 2]);
  });
});
