// @vitest-environment node
// The routing prediction against the real broker: each case declares exchanges, queues and bindings
// in a virtual host of its own, publishes one message through the management API, reads every queue,
// and checks that `routeMessage`, fed the broker's own exchange and binding lists, names exactly the
// queues that got the message. Skipped without VELMORA_TEST_PEERS, unless VELMORA_REQUIRE_PEERS=1.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { routeMessage, type MessageHeaders, type RoutingBinding, type RoutingExchange } from "./routing";

interface NodeProcess {
  env: Record<string, string | undefined>;
}
const nodeProcess = (globalThis as unknown as { process?: NodeProcess }).process;
const peersFile = nodeProcess?.env.VELMORA_TEST_PEERS ?? "";
const peersRequired = nodeProcess?.env.VELMORA_REQUIRE_PEERS === "1";

interface Peer {
  base: string;
  authorization: string;
}

/** The broker's management address and administrator from the peers' env file. */
async function readPeer(file: string): Promise<Peer> {
  // A module name in a variable keeps the type checker, which has no Node types here, away from it.
  const fsModule = "node:fs/promises";
  const fs = (await import(/* @vite-ignore */ fsModule)) as { readFile(path: string, encoding: "utf8"): Promise<string> };
  const values: Record<string, string> = {};
  for (const line of (await fs.readFile(file, "utf8")).split("\n")) {
    const match = /^([A-Z0-9_]+)=(.*)$/.exec(line);
    if (match) values[match[1]] = match[2];
  }
  const credentials = `${values.VELMORA_BROKER_ADMIN_USER}:${values.VELMORA_BROKER_ADMIN_PASSWORD}`;
  return {
    base: `http://${values.VELMORA_BROKER_HOST}:${values.VELMORA_BROKER_HTTP_PORT}/api/`,
    authorization: `Basic ${btoa(credentials)}`,
  };
}

const enc = encodeURIComponent;

/** One call of the management API; a body given as text is sent as it is. */
async function api<T = unknown>(peer: Peer, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(peer.base + path, {
    method,
    headers: { authorization: peer.authorization, "content-type": "application/json" },
    body: body === undefined ? undefined : typeof body === "string" ? body : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
  return (text === "" ? null : JSON.parse(text)) as T;
}

interface BindingCase {
  source: string;
  destination: string;
  type?: "queue" | "exchange";
  key?: string;
  args?: Record<string, unknown>;
}

interface RoutingCase {
  title: string;
  exchanges: Record<string, string>;
  queues: string[];
  bindings: BindingCase[];
  publish: { exchange: string; key: string; headers?: MessageHeaders; headersJson?: string };
}

const topicCase = (pattern: string, key: string): RoutingCase => ({
  title: `topic pattern ${JSON.stringify(pattern)} and key ${JSON.stringify(key)}`,
  exchanges: { t: "topic" },
  queues: ["q"],
  bindings: [{ source: "t", destination: "q", key: pattern }],
  publish: { exchange: "t", key },
});

const headersCase = (title: string, args: Record<string, unknown>, headers: MessageHeaders, headersJson?: string): RoutingCase => ({
  title: `headers: ${title}`,
  exchanges: { h: "headers" },
  queues: ["q"],
  bindings: [{ source: "h", destination: "q", args }],
  publish: { exchange: "h", key: "", headers, headersJson },
});

const cases: RoutingCase[] = [
  {
    title: "direct: the equal key only, the empty key included",
    exchanges: { d: "direct" },
    queues: ["eu", "us", "blank"],
    bindings: [
      { source: "d", destination: "eu", key: "eu" },
      { source: "d", destination: "us", key: "us" },
      { source: "d", destination: "blank", key: "" },
    ],
    publish: { exchange: "d", key: "eu" },
  },
  {
    title: "direct: the empty key",
    exchanges: { d: "direct" },
    queues: ["eu", "blank"],
    bindings: [
      { source: "d", destination: "eu", key: "eu" },
      { source: "d", destination: "blank", key: "" },
    ],
    publish: { exchange: "d", key: "" },
  },
  {
    title: "fanout: every queue, whatever the key",
    exchanges: { f: "fanout" },
    queues: ["a", "b"],
    bindings: [
      { source: "f", destination: "a", key: "x" },
      { source: "f", destination: "b" },
    ],
    publish: { exchange: "f", key: "other" },
  },
  topicCase("#", ""),
  topicCase("", ""),
  topicCase("*", ""),
  topicCase("#.*", ""),
  topicCase("#.*", "a"),
  topicCase("", "a"),
  topicCase("a.*", "a"),
  topicCase("a.*", "a.b"),
  topicCase("a.#", "a"),
  topicCase("*.b", "b"),
  topicCase("a.*.c", "a.c"),
  topicCase("a.#.c", "a.c"),
  topicCase("a..b", "a..b"),
  topicCase("a.*.b", "a..b"),
  topicCase("*", "."),
  topicCase("*.*", "."),
  topicCase("A.b", "a.b"),
  headersCase("any with numbers, a text header", { "x-match": "any", k1: 1, k2: 2 }, { k1: "1" }),
  headersCase("any with numbers, a number header", { "x-match": "any", k1: 1, k2: 2 }, { k1: 1 }),
  headersCase("all needs every one", { "x-match": "all", k1: 1, k2: 2 }, { k1: 1 }),
  headersCase("all without x-match", { k1: 1, k2: 2 }, { k1: 1, k2: 2, k3: 3 }),
  headersCase("1 equals 1.0", { k: 1 }, { k: 1 }, '{"k":1.0}'),
  headersCase("true is not the text true", { flag: true }, { flag: "true" }),
  headersCase("a boolean", { flag: true }, { flag: true }),
  headersCase("x- arguments are skipped", { "x-match": "all", "x-tenant": "a", k: "v" }, { k: "v" }),
  headersCase("all-with-x counts x- arguments", { "x-match": "all-with-x", "x-tenant": "a", k: "v" }, { k: "v" }),
  headersCase("any-with-x matches on an x- header", { "x-match": "any-with-x", "x-tenant": "a" }, { "x-tenant": "a" }),
  headersCase("any without considered arguments", { "x-match": "any" }, { k: "v" }),
  headersCase("all without considered arguments", { "x-match": "all" }, { k: "v" }),
  {
    title: "exchange to exchange: a cycle ends, each exchange's queues get one copy",
    exchanges: { a: "direct", b: "direct" },
    queues: ["qa", "qb"],
    bindings: [
      { source: "a", destination: "b", type: "exchange", key: "k" },
      { source: "b", destination: "a", type: "exchange", key: "k" },
      { source: "a", destination: "qa", key: "k" },
      { source: "b", destination: "qb", key: "k" },
    ],
    publish: { exchange: "a", key: "k" },
  },
  {
    title: "exchange to exchange: a diamond and a queue reached twice",
    exchanges: { top: "topic", left: "fanout", right: "direct", bottom: "fanout" },
    queues: ["shared", "right-only", "never"],
    bindings: [
      { source: "top", destination: "left", type: "exchange", key: "order.#" },
      { source: "top", destination: "right", type: "exchange", key: "#" },
      { source: "left", destination: "bottom", type: "exchange" },
      { source: "right", destination: "bottom", type: "exchange", key: "order.eu" },
      { source: "right", destination: "right-only", key: "order.eu" },
      { source: "right", destination: "never", key: "order.us" },
      { source: "bottom", destination: "shared" },
      { source: "top", destination: "shared", key: "order.*" },
    ],
    publish: { exchange: "top", key: "order.eu" },
  },
  {
    title: "the default exchange routes to the queue of that name",
    exchanges: {},
    queues: ["orders", "audit"],
    bindings: [],
    publish: { exchange: "", key: "orders" },
  },
];

const run = `velmora-routing-${Date.now().toString(36)}`;
const describeBroker = peersFile !== "" || peersRequired ? describe : describe.skip;

describeBroker("routing prediction against the broker", () => {
  let peer: Peer;
  const vhosts: string[] = [];

  beforeAll(async () => {
    if (peersFile === "") throw new Error("VELMORA_TEST_PEERS is not set, and VELMORA_REQUIRE_PEERS=1 asks for the broker");
    peer = await readPeer(peersFile);
  });

  afterAll(async () => {
    for (const vhost of vhosts) await api(peer, "DELETE", `vhosts/${enc(vhost)}`).catch(() => {});
  });

  it.each(cases.map((entry, index) => [entry.title, index] as const))("%s", async (_title, index) => {
    const entry = cases[index];
    const vhost = `${run}-${index}`;
    vhosts.push(vhost);
    const v = enc(vhost);
    await api(peer, "PUT", `vhosts/${v}`, {});
    await api(peer, "PUT", `permissions/${v}/${enc((await api<{ name: string }>(peer, "GET", "whoami")).name)}`, {
      configure: ".*",
      write: ".*",
      read: ".*",
    });
    for (const [name, type] of Object.entries(entry.exchanges)) {
      await api(peer, "PUT", `exchanges/${v}/${enc(name)}`, { type, durable: false, auto_delete: false, arguments: {} });
    }
    for (const queue of entry.queues) {
      await api(peer, "PUT", `queues/${v}/${enc(queue)}`, { durable: false, auto_delete: false, arguments: {} });
    }
    for (const binding of entry.bindings) {
      const segment = binding.type === "exchange" ? "e" : "q";
      await api(peer, "POST", `bindings/${v}/e/${enc(binding.source)}/${segment}/${enc(binding.destination)}`, {
        routing_key: binding.key ?? "",
        arguments: binding.args ?? {},
      });
    }

    const { exchange, key, headers = {}, headersJson } = entry.publish;
    const body = JSON.stringify({
      properties: { headers: "@headers@" },
      routing_key: key,
      payload: "routing check",
      payload_encoding: "string",
    }).replace('"@headers@"', headersJson ?? JSON.stringify(headers));
    const answer = await api<{ routed: boolean }>(peer, "POST", `exchanges/${v}/${enc(exchange === "" ? "amq.default" : exchange)}/publish`, body);

    const received: string[] = [];
    for (const queue of entry.queues) {
      const messages = await api<unknown[]>(peer, "POST", `queues/${v}/${enc(queue)}/get`, {
        count: 5,
        ackmode: "ack_requeue_false",
        encoding: "auto",
      });
      if (messages.length > 1) throw new Error(`${queue} got ${messages.length} copies`);
      if (messages.length === 1) received.push(queue);
    }

    const exchanges = await api<RoutingExchange[]>(peer, "GET", `exchanges/${v}?columns=name,type`);
    const bindings = await api<RoutingBinding[]>(peer, "GET", `bindings/${v}`);
    const predicted = routeMessage(exchange, key, headers, bindings, exchanges).map((route) => route.queue);

    expect([...predicted].sort()).toEqual([...received].sort());
    expect(answer.routed).toBe(received.length > 0);
  });
});
