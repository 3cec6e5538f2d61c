// The benchmark's graph: 300 exchanges and queues joined by 1,000 bindings, drawn from a fixed seed
// so every run lays out the same thing.
import type { TopologyData } from "../../src/views/topology/topologyData";

export const exchangeCount = 100;
export const queueCount = 200;
export const bindingCount = 1000;

export function benchGraph(): TopologyData {
  let state = 11;
  const next = (limit: number) => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return Math.floor((state / 2 ** 32) * limit);
  };
  const types = ["topic", "direct", "fanout", "headers"];
  const exchanges = Array.from({ length: exchangeCount }, (_, index) => ({
    name: `bench.exchange.${String(index).padStart(3, "0")}`,
    type: types[index % types.length],
    internal: false,
    policy: null,
    rate: 0,
  }));
  const queues = Array.from({ length: queueCount }, (_, index) => ({
    name: `bench.queue.${String(index).padStart(3, "0")}`,
    type: index % 3 === 0 ? "quorum" : "classic",
    arguments: index % 10 === 0 ? { "x-dead-letter-exchange": exchanges[index % exchangeCount].name } : {},
  }));
  // Distinct pairs, so each binding is an edge of its own; one in ten goes to another exchange.
  const pairs = new Set<string>();
  const bindings = [];
  while (bindings.length < bindingCount) {
    const source = exchanges[next(exchangeCount)].name;
    const toExchange = next(10) === 0;
    const destination = toExchange ? exchanges[next(exchangeCount)].name : queues[next(queueCount)].name;
    const pair = `${source}>${toExchange ? "x" : "q"}:${destination}`;
    if (destination === source || pairs.has(pair)) continue;
    pairs.add(pair);
    bindings.push({
      source,
      destination,
      destination_type: toExchange ? "exchange" : "queue",
      routing_key: `route.${next(50)}.*`,
      arguments: {},
    });
  }
  return { exchanges, queues, bindings, publishers: [], consumers: [], queuesTotal: queueCount };
}
