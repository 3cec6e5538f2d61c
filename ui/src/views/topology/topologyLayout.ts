// Lays a virtual host's messaging graph out in columns, publishers to consumers, and answers what a
// hover, a selection or a traced message lights up. Written here rather than taken from a graph
// library: the columns, the gaps and the crossing reduction are this view's own. No React.
import { bindingKeyLabel, type Route } from "../../data/routing";
import { formatCompact } from "../../kit/format";
import type { TopologyBinding, TopologyData, TopologyQueue } from "./topologyData";

export type NodeKind = "x" | "q" | "p" | "c";
export type EdgeKind = "bind" | "e2e" | "dlx" | "broken" | "pub" | "consume";

export interface TopologyNode {
  id: string;
  kind: NodeKind;
  name: string;
  type?: string;
  /** An exchange whose name begins with "amq.". */
  system: boolean;
  /** A dead-letter exchange that does not exist. */
  missing: boolean;
  /** A queue bound to an exchange that some queue dead-letters into. */
  dlq: boolean;
  x: number;
  y: number;
}

export interface LabelBox {
  text: string;
  x: number;
  y: number;
  width: number;
  height: number;
  textX: number;
  textY: number;
}

export interface TopologyEdge {
  id: string;
  from: string;
  to: string;
  kind: EdgeKind;
  bindings: TopologyBinding[];
  label: string;
  path: string;
  labelBox: LabelBox | null;
}

export interface ColumnHeader {
  title: string;
  x: number;
}

export interface TopologyLayout {
  nodes: TopologyNode[];
  edges: TopologyEdge[];
  headers: ColumnHeader[];
  width: number;
  height: number;
  /** Nodes before the filter and the cap. */
  total: number;
  /** Nodes drawn. */
  shown: number;
}

export interface LayoutOptions {
  showSystem: boolean;
  filter: string;
  cap: number;
}

export const nodeWidth = 172;
export const nodeHeight = 38;
const anchorY = nodeHeight / 2;
const pitch = 50;
const margin = 16;
const top = 36;
export const columnTitleY = 20;
export const objectCap = 300;

export const nodeId = (kind: NodeKind, name: string) => `${kind}:${name}`;
const isSystemName = (name: string) => name.startsWith("amq.");
const byLocale = (a: string, b: string) => a.localeCompare(b);

export interface DeadLetterTarget {
  /** The empty text is the default exchange. */
  exchange: string;
  routingKey: string | null;
}

/** Where a queue dead-letters to: its own arguments first, then its effective policy. */
export function deadLetterTarget(queue: TopologyQueue): DeadLetterTarget | null {
  const argument = (name: string) => queue.arguments?.[name];
  const policy = (name: string) => queue.effective_policy_definition?.[name];
  const text = (value: unknown) => (typeof value === "string" ? value : undefined);
  const exchange = text(argument("x-dead-letter-exchange")) ?? text(policy("dead-letter-exchange"));
  if (exchange === undefined) return null;
  const routingKey = text(argument("x-dead-letter-routing-key")) ?? text(policy("dead-letter-routing-key")) ?? null;
  return { exchange, routingKey };
}

interface Draft {
  nodes: Map<string, Omit<TopologyNode, "x" | "y">>;
  edges: Omit<TopologyEdge, "path" | "labelBox">[];
}

function draftGraph(data: TopologyData, showSystem: boolean): Draft {
  const nodes: Draft["nodes"] = new Map();
  const edges: Draft["edges"] = [];
  const addNode = (kind: NodeKind, name: string, extra: Partial<TopologyNode> = {}) => {
    const id = nodeId(kind, name);
    if (!nodes.has(id)) nodes.set(id, { id, kind, name, system: false, missing: false, dlq: false, ...extra });
    return id;
  };

  const types = new Map(data.exchanges.map((exchange) => [exchange.name, exchange.type]));
  for (const exchange of data.exchanges) {
    if (exchange.name === "" || (isSystemName(exchange.name) && !showSystem)) continue;
    addNode("x", exchange.name, { type: exchange.type, system: isSystemName(exchange.name) });
  }
  for (const queue of data.queues) addNode("q", queue.name, { type: queue.type });

  // One edge per pair of ends, standing for all the bindings between them.
  const pairs = new Map<string, Omit<TopologyEdge, "path" | "labelBox">>();
  for (const binding of data.bindings) {
    if (binding.source === "") continue;
    const from = nodeId("x", binding.source);
    const toExchange = binding.destination_type === "exchange";
    const to = nodeId(toExchange ? "x" : "q", binding.destination);
    if (!nodes.has(from) || !nodes.has(to)) continue;
    const id = `e:${from}>${to}`;
    const edge = pairs.get(id);
    if (edge) edge.bindings.push(binding);
    else {
      const created = { id, from, to, kind: (toExchange ? "e2e" : "bind") as EdgeKind, bindings: [binding], label: "" };
      pairs.set(id, created);
      edges.push(created);
    }
  }
  for (const edge of pairs.values()) {
    const first = bindingKeyLabel(edge.bindings[0], types.get(edge.bindings[0].source));
    edge.label = edge.bindings.length > 1 ? `${first} +${edge.bindings.length - 1}` : first;
  }

  const addEdge = (kind: EdgeKind, from: string, to: string, label = "") =>
    edges.push({ id: `${kind}:${from}>${to}#${edges.length}`, from, to, kind, bindings: [], label });

  const deadLetterExchanges = new Set<string>();
  for (const queue of data.queues) {
    const target = deadLetterTarget(queue);
    if (!target || target.exchange === "") continue;
    const from = nodeId("q", queue.name);
    const to = nodeId("x", target.exchange);
    if (types.has(target.exchange)) {
      if (!nodes.has(to)) continue;
      addEdge("dlx", from, to, target.routingKey ?? "");
      deadLetterExchanges.add(to);
    } else {
      addNode("x", target.exchange, { missing: true, system: isSystemName(target.exchange) });
      addEdge("broken", from, to, target.routingKey ?? "");
    }
  }
  for (const edge of edges) {
    if (edge.kind === "bind" && deadLetterExchanges.has(edge.from)) nodes.get(edge.to)!.dlq = true;
  }

  for (const publisher of data.publishers) {
    const to = nodeId("x", publisher.exchange);
    if (!nodes.has(to)) continue;
    addEdge("pub", addNode("p", publisher.name), to);
  }
  for (const consumer of data.consumers) {
    const from = nodeId("q", consumer.queue);
    if (!nodes.has(from)) continue;
    addEdge("consume", from, addNode("c", consumer.name));
  }
  // A consumer on two queues, or a queue with two channels of one client, gives one edge per pair.
  const seen = new Set<string>();
  return {
    nodes,
    edges: edges.filter((edge) => {
      if (edge.kind !== "consume" && edge.kind !== "pub") return true;
      const pair = `${edge.kind}|${edge.from}|${edge.to}`;
      if (seen.has(pair)) return false;
      seen.add(pair);
      return true;
    }),
  };
}

/** The nodes whose name holds the filter, and every node one edge away from them. */
function filtered(ids: string[], draft: Draft, filter: string): string[] {
  const text = filter.trim().toLowerCase();
  if (text === "") return ids;
  const kept = new Set(ids.filter((id) => draft.nodes.get(id)!.name.toLowerCase().includes(text)));
  const matched = new Set(kept);
  for (const edge of draft.edges) {
    if (matched.has(edge.from)) kept.add(edge.to);
    if (matched.has(edge.to)) kept.add(edge.from);
  }
  return ids.filter((id) => kept.has(id));
}

/** The best connected `cap` nodes, ties by id. */
function capped(ids: string[], draft: Draft, cap: number): string[] {
  if (ids.length <= cap) return ids;
  const present = new Set(ids);
  const degree = new Map(ids.map((id) => [id, 0]));
  for (const edge of draft.edges) {
    if (!present.has(edge.from) || !present.has(edge.to)) continue;
    degree.set(edge.from, degree.get(edge.from)! + 1);
    if (edge.to !== edge.from) degree.set(edge.to, degree.get(edge.to)! + 1);
  }
  return [...ids].sort((a, b) => degree.get(b)! - degree.get(a)! || byLocale(a, b)).slice(0, cap);
}

/** Each exchange's column: one further for every exchange-to-exchange hop, at most the exchange count. */
function exchangeDepths(exchangeIds: string[], edges: readonly { from: string; to: string; kind: EdgeKind }[]): Map<string, number> {
  const depth = new Map(exchangeIds.map((id) => [id, 0]));
  const limit = exchangeIds.length;
  for (let round = 0; round < limit; round += 1) {
    let changed = false;
    for (const edge of edges) {
      if (edge.kind !== "e2e" || edge.from === edge.to) continue;
      const next = depth.get(edge.from)! + 1;
      if (next > depth.get(edge.to)! && next <= limit) {
        depth.set(edge.to, next);
        changed = true;
      }
    }
    if (!changed) break;
  }
  return depth;
}

interface Column {
  title: string;
  kind: "p" | "x" | "q" | "c";
  ids: string[];
}

/** Orders each column by the mean rank of its neighbours, down and back up, three times. */
function reduceCrossings(columns: Column[], edges: readonly { from: string; to: string; kind: EdgeKind }[], names: Map<string, string>): void {
  const rank = new Map<string, number>();
  const columnOf = new Map<string, number>();
  const rerank = (column: Column) => {
    const span = Math.max(1, column.ids.length - 1);
    column.ids.forEach((id, index) => rank.set(id, index / span));
  };
  columns.forEach((column, index) => {
    rerank(column);
    for (const id of column.ids) columnOf.set(id, index);
  });
  const neighbours = new Map<string, string[]>();
  const link = (a: string, b: string) => {
    const list = neighbours.get(a);
    if (list) list.push(b);
    else neighbours.set(a, [b]);
  };
  for (const edge of edges) {
    if (edge.kind === "dlx" || edge.kind === "broken") continue;
    link(edge.from, edge.to);
    link(edge.to, edge.from);
  }
  const sortColumn = (index: number, side: (other: number) => boolean) => {
    const column = columns[index];
    const key = new Map<string, number>();
    for (const id of column.ids) {
      const ranks = (neighbours.get(id) ?? []).filter((other) => side(columnOf.get(other)!)).map((other) => rank.get(other)!);
      key.set(id, ranks.length > 0 ? ranks.reduce((sum, value) => sum + value, 0) / ranks.length : rank.get(id)!);
    }
    column.ids.sort((a, b) => key.get(a)! - key.get(b)! || byLocale(names.get(a)!, names.get(b)!));
    rerank(column);
  };
  for (let pass = 0; pass < 3; pass += 1) {
    for (let index = 1; index < columns.length; index += 1) sortColumn(index, (other) => other < index);
    for (let index = columns.length - 2; index >= 0; index -= 1) sortColumn(index, (other) => other > index);
  }
}

/** The gap before a column, by the column before it. */
function gapBefore(column: Column, previous: Column): number {
  if (column.kind === "x") return previous.kind === "p" ? 70 : 150;
  return previous.kind === "x" ? 170 : 70;
}

function curve(x1: number, y1: number, x2: number, y2: number, drop: number) {
  const mid = (x1 + x2) / 2;
  return { points: [x1, y1, mid, y1 + drop, mid, y2 + drop, x2, y2] as const };
}

/** The point of a cubic curve at t. */
function bezierAt(points: readonly number[], t: number): [number, number] {
  const [x0, y0, x1, y1, x2, y2, x3, y3] = points;
  const u = 1 - t;
  const a = u * u * u;
  const b = 3 * u * u * t;
  const c = 3 * u * t * t;
  const d = t * t * t;
  return [a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3];
}

const round = (value: number) => Math.round(value * 100) / 100;

function labelBoxOf(label: string, points: readonly number[]): LabelBox | null {
  if (label === "") return null;
  const text = label.length > 24 ? `${label.slice(0, 23)}…` : label;
  const width = text.length * 6.4 + 10;
  const height = 15;
  const [cx, cy] = bezierAt(points, 0.72);
  const x = round(cx - width / 2);
  const y = round(cy - 7.5 - height / 2);
  return { text, x, y, width: round(width), height, textX: round(x + 5), textY: round(y + 11) };
}

/** Lays the graph out: nodes in columns, edges as curves with their label boxes. */
export function buildTopologyLayout(data: TopologyData, options: LayoutOptions): TopologyLayout {
  const draft = draftGraph(data, options.showSystem);
  const total = draft.nodes.size;
  const allIds = [...draft.nodes.keys()];
  const capIds = capped(filtered(allIds, draft, options.filter), draft, options.cap);
  const remaining = new Set(capIds);
  let keptEdges = draft.edges.filter((edge) => remaining.has(edge.from) && remaining.has(edge.to));
  const touched = new Set(keptEdges.flatMap((edge) => [edge.from, edge.to]));
  const ids = capIds.filter((id) => {
    const node = draft.nodes.get(id)!;
    return touched.has(id) || !(node.kind === "p" || node.kind === "c" || node.missing);
  });
  const shownIds = new Set(ids);
  keptEdges = keptEdges.filter((edge) => shownIds.has(edge.from) && shownIds.has(edge.to));

  const names = new Map(ids.map((id) => [id, draft.nodes.get(id)!.name]));
  const ofKind = (kind: NodeKind) => ids.filter((id) => draft.nodes.get(id)!.kind === kind).sort((a, b) => byLocale(names.get(a)!, names.get(b)!));
  const exchangeIds = ofKind("x");
  const depth = exchangeDepths(exchangeIds, keptEdges);
  const maxDepth = Math.max(-1, ...exchangeIds.map((id) => depth.get(id)!));

  const columns: Column[] = [{ title: "Publishers", kind: "p", ids: ofKind("p") }];
  for (let level = 0; level <= maxDepth; level += 1) {
    columns.push({ title: level === 0 ? "Exchanges" : "Via exchanges", kind: "x", ids: exchangeIds.filter((id) => depth.get(id) === level) });
  }
  columns.push({ title: "Queues", kind: "q", ids: ofKind("q") }, { title: "Consumers", kind: "c", ids: ofKind("c") });
  const drawn = columns.filter((column) => column.ids.length > 0);
  reduceCrossings(drawn, keptEdges, names);

  const largest = Math.max(0, ...drawn.map((column) => column.ids.length));
  const nodes: TopologyNode[] = [];
  const position = new Map<string, TopologyNode>();
  const headers: ColumnHeader[] = [];
  let x = margin;
  drawn.forEach((column, index) => {
    if (index > 0) x += gapBefore(column, drawn[index - 1]);
    headers.push({ title: column.title, x });
    column.ids.forEach((id, row) => {
      const y = top + ((largest - column.ids.length) * pitch) / 2 + row * pitch;
      const node = { ...draft.nodes.get(id)!, x, y };
      nodes.push(node);
      position.set(id, node);
    });
    x += nodeWidth;
  });

  const edges: TopologyEdge[] = keptEdges.map((edge) => {
    const from = position.get(edge.from)!;
    const to = position.get(edge.to)!;
    const back = edge.kind === "dlx" || edge.kind === "broken";
    const { points } = back
      ? curve(from.x, from.y + anchorY, to.x + nodeWidth, to.y + anchorY, 26)
      : curve(from.x + nodeWidth, from.y + anchorY, to.x, to.y + anchorY, 0);
    const [x0, y0, x1, y1, x2, y2, x3, y3] = points.map(round);
    return { ...edge, path: `M${x0},${y0} C${x1},${y1} ${x2},${y2} ${x3},${y3}`, labelBox: labelBoxOf(edge.label, points) };
  });

  return {
    nodes,
    edges,
    headers,
    width: x + margin,
    height: top + largest * pitch + 12,
    total,
    shown: nodes.length,
  };
}

export interface Highlight {
  nodes: Set<string>;
  edges: Set<string>;
}

/** Everything reachable from the node along the edges, and everything that reaches it. */
export function pathHighlight(layout: Pick<TopologyLayout, "edges">, start: string): Highlight {
  const nodes = new Set([start]);
  const edges = new Set<string>();
  const follow = (forward: boolean) => {
    const queue = [start];
    const seen = new Set([start]);
    while (queue.length > 0) {
      const current = queue.shift()!;
      for (const edge of layout.edges) {
        const [near, far] = forward ? [edge.from, edge.to] : [edge.to, edge.from];
        if (near !== current) continue;
        edges.add(edge.id);
        nodes.add(far);
        if (!seen.has(far)) {
          seen.add(far);
          queue.push(far);
        }
      }
    }
  };
  follow(true);
  follow(false);
  return { nodes, edges };
}

/** What a traced message lights up: its exchanges, queues and bindings, and their clients. */
export function traceHighlight(layout: Pick<TopologyLayout, "edges">, exchange: string, routes: readonly Route[]): Highlight {
  const nodes = new Set([nodeId("x", exchange)]);
  const edges = new Set<string>();
  for (const route of routes) {
    for (const binding of route.via) {
      const from = nodeId("x", binding.source);
      const to = nodeId(binding.destination_type === "exchange" ? "x" : "q", binding.destination);
      nodes.add(from);
      nodes.add(to);
      edges.add(`e:${from}>${to}`);
    }
  }
  for (const edge of layout.edges) {
    if ((edge.kind === "pub" && nodes.has(edge.to)) || (edge.kind === "consume" && nodes.has(edge.from))) {
      edges.add(edge.id);
    }
  }
  for (const edge of layout.edges) {
    if (edges.has(edge.id) && edge.kind === "pub") nodes.add(edge.from);
    if (edges.has(edge.id) && edge.kind === "consume") nodes.add(edge.to);
  }
  return { nodes, edges };
}

/** What a node shows under its name. */
export function topologyNodeLabel(node: Pick<TopologyNode, "kind" | "type" | "missing" | "system" | "dlq">, messages: number | undefined): string {
  switch (node.kind) {
    case "p":
      return "publisher";
    case "c":
      return "consumer";
    case "x":
      if (node.missing) return "missing exchange";
      return `${node.type || "exchange"}${node.system ? " · built-in" : ""}`;
    case "q":
      return `${node.type || "classic"}${node.dlq ? " · dead letter" : ""} · ${messages === undefined ? "…" : `${formatCompact(messages)} msgs`}`;
  }
}

export type Badge = "warn" | "crit" | null;

/** The dot at a node's corner: a missing exchange, dead letters waiting, or a backlog nobody consumes. */
export function topologyNodeBadge(
  node: Pick<TopologyNode, "kind" | "type" | "missing" | "dlq">,
  counts: { messages: number; consumers: number } | undefined,
): Badge {
  if (node.kind === "x" && node.missing) return "crit";
  if (node.kind !== "q" || !counts || counts.messages <= 0) return null;
  if (node.dlq) return "warn";
  if (counts.consumers === 0 && node.type !== "stream") return "crit";
  return null;
}

/** A node's name as drawn: cut to 20 characters and "…" when longer than 21. */
export function drawnName(name: string): string {
  return name.length > 21 ? `${name.slice(0, 20)}…` : name;
}
