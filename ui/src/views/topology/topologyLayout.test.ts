import { describe, expect, it } from "vitest";
import { routeMessage } from "../../data/routing";
import type { TopologyBinding, TopologyData, TopologyExchange, TopologyQueue } from "./topologyData";
import {
  buildTopologyLayout,
  deadLetterTarget,
  drawnName,
  pathHighlight,
  topologyNodeBadge,
  topologyNodeLabel,
  traceHighlight,
  type LayoutOptions,
} from "./topologyLayout";

const x = (name: string, type = "direct"): TopologyExchange => ({ name, type, internal: false, policy: null, rate: 0 });
const q = (name: string, args: Record<string, unknown> = {}, extra: Partial<TopologyQueue> = {}): TopologyQueue => ({ name, type: "classic", arguments: args, ...extra });
const b = (source: string, destination: string, routing_key = "", destination_type = "queue"): TopologyBinding => ({ source, destination, destination_type, routing_key, arguments: {} });
const data = (parts: Partial<TopologyData>): TopologyData => ({ exchanges: [], queues: [], bindings: [], publishers: [], consumers: [], queuesTotal: 0, ...parts });
const options: LayoutOptions = { showSystem: false, filter: "", cap: 300 };

const shop = data({
  exchanges: [x(""), x("amq.topic", "topic"), x("orders", "topic"), x("mirror", "fanout"), x("dlx")],
  queues: [q("eu", { "x-dead-letter-exchange": "dlx", "x-dead-letter-routing-key": "dead" }), q("audit"), q("eu.dead"), q("lost", { "x-dead-letter-exchange": "nowhere" }), q("sys", { "x-dead-letter-exchange": "amq.topic" })],
  bindings: [b("", "eu", "eu"), b("orders", "eu", "order.eu.*"), b("orders", "eu", "order.eu.#"), b("orders", "mirror", "#", "exchange"), b("mirror", "audit"), b("dlx", "eu.dead", "dead"), b("amq.topic", "sys", "x")],
  publishers: [{ name: "app", exchange: "orders" }],
  consumers: [{ name: "worker", queue: "eu" }, { name: "worker", queue: "eu" }],
});

describe("buildTopologyLayout", () => {
  it("places one exchange and its two queues", () => {
    const layout = buildTopologyLayout(data({ exchanges: [x("ex")], queues: [q("b"), q("a")], bindings: [b("ex", "a", "a"), b("ex", "b", "b")] }), options);
    expect(layout.headers).toEqual([
      { title: "Exchanges", x: 16 },
      { title: "Queues", x: 358 },
    ]);
    expect(layout.nodes.map((node) => [node.id, node.x, node.y])).toEqual([
      ["x:ex", 16, 61],
      ["q:a", 358, 36],
      ["q:b", 358, 86],
    ]);
    expect([layout.width, layout.height]).toEqual([546, 148]);
    expect(layout.edges.map((edge) => [edge.id, edge.path])).toEqual([
      ["e:x:ex>q:a", "M188,80 C273,80 273,55 358,55"],
      ["e:x:ex>q:b", "M188,80 C273,80 273,105 358,105"],
    ]);
    expect(layout.edges[0].labelBox).toEqual({ text: "a", x: 294.66, y: 44.78, width: 16.4, height: 15, textX: 299.66, textY: 55.78 });
  });

  it("draws columns, pairs of bindings, dead-letter and broken edges, publishers and consumers", () => {
    const layout = buildTopologyLayout(shop, options);
    expect(layout.headers).toEqual([
      { title: "Publishers", x: 16 },
      { title: "Exchanges", x: 258 },
      { title: "Via exchanges", x: 580 },
      { title: "Queues", x: 922 },
      { title: "Consumers", x: 1164 },
    ]);
    expect([layout.width, layout.height, layout.total, layout.shown]).toEqual([1352, 298, 11, 11]);
    const edges = Object.fromEntries(layout.edges.map((edge) => [edge.id, [edge.kind, edge.label]]));
    expect(edges).toEqual({
      "e:x:orders>q:eu": ["bind", "order.eu.* +1"],
      "e:x:orders>x:mirror": ["e2e", "#"],
      "e:x:mirror>q:audit": ["bind", "(fanout)"],
      "e:x:dlx>q:eu.dead": ["bind", "dead"],
      "dlx:q:eu>x:dlx#4": ["dlx", "dead"],
      "broken:q:lost>x:nowhere#5": ["broken", ""],
      "pub:p:app>x:orders#6": ["pub", ""],
      "consume:q:eu>c:worker#7": ["consume", ""],
    });
    const node = (id: string) => layout.nodes.find((entry) => entry.id === id)!;
    expect(node("x:nowhere")).toMatchObject({ missing: true, x: 258 });
    expect(node("q:eu.dead").dlq).toBe(true);
    expect(node("q:eu").dlq).toBe(false);
    expect(layout.nodes.some((entry) => entry.id === "x:amq.topic" || entry.id === "x:")).toBe(false);
    // A dead-letter edge runs from the queue's left side back to the exchange's right side, dropping 26 px.
    const dlx = layout.edges.find((edge) => edge.kind === "dlx")!;
    const [from, to] = [node("q:eu"), node("x:dlx")];
    expect(dlx.path).toBe(`M${from.x},${from.y + 19} C${(from.x + to.x + 172) / 2},${from.y + 45} ${(from.x + to.x + 172) / 2},${to.y + 45} ${to.x + 172},${to.y + 19}`);
  });

  it("draws a dead-letter edge into a system exchange only with system exchanges shown", () => {
    const hidden = buildTopologyLayout(shop, options);
    expect(hidden.edges.some((edge) => edge.from === "q:sys")).toBe(false);
    const shown = buildTopologyLayout(shop, { ...options, showSystem: true });
    expect(shown.edges.filter((edge) => edge.from === "q:sys").map((edge) => edge.kind)).toEqual(["dlx"]);
    expect(shown.nodes.find((node) => node.id === "x:amq.topic")?.system).toBe(true);
  });

  it("keeps what a filter matches and its neighbours", () => {
    const layout = buildTopologyLayout(shop, { ...options, filter: "  EU.Dead " });
    expect(layout.nodes.map((node) => node.id).sort()).toEqual(["q:eu.dead", "x:dlx"]);
    const eu = buildTopologyLayout(shop, { ...options, filter: "eu" });
    expect(eu.nodes.map((node) => node.id).sort()).toEqual(["c:worker", "q:eu", "q:eu.dead", "x:dlx", "x:orders"]);
    expect(eu.total).toBe(11);
  });

  it("caps 400 objects at the 300 best connected, and a filter brings hidden ones back", () => {
    const exchanges = [x("hub", "fanout")];
    const queues = Array.from({ length: 399 }, (_, index) => q(`q${String(index).padStart(3, "0")}`));
    const bindings = queues.slice(0, 250).map((queue) => b("hub", queue.name));
    const layout = buildTopologyLayout(data({ exchanges, queues, bindings }), options);
    expect([layout.total, layout.shown]).toEqual([400, 300]);
    const ids = new Set(layout.nodes.map((node) => node.id));
    expect(ids.has("x:hub") && ids.has("q:q249")).toBe(true);
    // After the 251 connected ones, ties go by id.
    expect(ids.has("q:q250") && ids.has("q:q298")).toBe(true);
    expect(ids.has("q:q299")).toBe(false);
    expect(buildTopologyLayout(data({ exchanges, queues, bindings }), { ...options, filter: "q398" }).nodes.map((node) => node.id)).toEqual(["q:q398"]);
  });

  it("ends the depths of an exchange cycle at the number of exchanges", () => {
    const layout = buildTopologyLayout(
      data({ exchanges: [x("a"), x("b")], queues: [q("qa")], bindings: [b("a", "b", "", "exchange"), b("b", "a", "", "exchange"), b("b", "qa")] }),
      options,
    );
    expect(layout.headers.map((header) => header.title)).toEqual(["Via exchanges", "Via exchanges", "Queues"]);
    expect(layout.nodes.map((node) => node.id)).toEqual(["x:b", "x:a", "q:qa"]);
  });
});

describe("deadLetterTarget", () => {
  it.each([
    ["no target", q("a"), null],
    ["the argument", q("a", { "x-dead-letter-exchange": "dlx", "x-dead-letter-routing-key": "k" }), { exchange: "dlx", routingKey: "k" }],
    ["the default exchange", q("a", { "x-dead-letter-exchange": "" }), { exchange: "", routingKey: null }],
    ["the policy", q("a", {}, { effective_policy_definition: { "dead-letter-exchange": "p", "dead-letter-routing-key": "pk" } }), { exchange: "p", routingKey: "pk" }],
    ["the argument before the policy", q("a", { "x-dead-letter-exchange": "arg" }, { effective_policy_definition: { "dead-letter-exchange": "p" } }), { exchange: "arg", routingKey: null }],
    ["not a text", q("a", { "x-dead-letter-exchange": 5 }), null],
  ])("%s", (_title, queue, target) => {
    expect(deadLetterTarget(queue)).toEqual(target);
  });
});

describe("highlights", () => {
  const layout = buildTopologyLayout(shop, options);

  it("lights up everything up- and downstream of a node", () => {
    const lit = pathHighlight(layout, "x:mirror");
    expect([...lit.nodes].sort()).toEqual(["p:app", "q:audit", "x:mirror", "x:orders"]);
    expect([...lit.edges].sort()).toEqual(["e:x:mirror>q:audit", "e:x:orders>x:mirror", "pub:p:app>x:orders#6"]);
  });

  it("lights up a traced message's path and its clients", () => {
    const routes = routeMessage("orders", "order.eu.created", {}, shop.bindings, shop.exchanges);
    const lit = traceHighlight(layout, "orders", routes);
    expect([...lit.nodes].sort()).toEqual(["c:worker", "p:app", "q:audit", "q:eu", "x:mirror", "x:orders"]);
    expect([...lit.edges].sort()).toEqual(["consume:q:eu>c:worker#7", "e:x:mirror>q:audit", "e:x:orders>q:eu", "e:x:orders>x:mirror", "pub:p:app>x:orders#6"]);
  });
});

describe("node texts", () => {
  it.each([
    [{ kind: "p" as const, missing: false, system: false, dlq: false }, undefined, "publisher"],
    [{ kind: "c" as const, missing: false, system: false, dlq: false }, undefined, "consumer"],
    [{ kind: "x" as const, missing: true, system: false, dlq: false }, undefined, "missing exchange"],
    [{ kind: "x" as const, type: "topic", missing: false, system: true, dlq: false }, undefined, "topic · built-in"],
    [{ kind: "x" as const, missing: false, system: false, dlq: false }, undefined, "exchange"],
    [{ kind: "q" as const, type: "quorum", missing: false, system: false, dlq: true }, 12345, "quorum · dead letter · 12.3k msgs"],
    [{ kind: "q" as const, missing: false, system: false, dlq: false }, undefined, "classic · …"],
  ])("%j with %s messages", (node, messages, label) => {
    expect(topologyNodeLabel(node, messages)).toBe(label);
  });

  it.each([
    [{ kind: "x" as const, missing: true, dlq: false }, undefined, "crit"],
    [{ kind: "q" as const, missing: false, dlq: true }, { messages: 3, consumers: 1 }, "warn"],
    [{ kind: "q" as const, missing: false, dlq: false }, { messages: 3, consumers: 0 }, "crit"],
    [{ kind: "q" as const, type: "stream", missing: false, dlq: false }, { messages: 3, consumers: 0 }, null],
    [{ kind: "q" as const, missing: false, dlq: false }, { messages: 0, consumers: 0 }, null],
    [{ kind: "q" as const, missing: false, dlq: false }, undefined, null],
  ])("badge of %j with %j", (node, counts, badge) => {
    expect(topologyNodeBadge(node, counts)).toBe(badge);
  });

  it.each([
    ["short", "short"],
    ["exactly-twenty-one-ch", "exactly-twenty-one-ch"],
    ["twenty-two-characters!", "twenty-two-character…"],
  ])("draws %j as %j", (name, drawn) => {
    expect(drawnName(name)).toBe(drawn);
  });
});
