import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { profileFixture, setConnections } from "../test/connectionFixtures";
import { useObjectSearch } from "./useObjectSearch";

type Answer = { items: Record<string, unknown>[] } | Record<string, unknown>[];
type Responder = (cid: string, path: string) => Promise<Answer>;

const broker = vi.hoisted(() => ({ respond: null as unknown as (cid: string, path: string) => Promise<unknown>, calls: [] as string[] }));

vi.mock("../data/brokerApi", () => ({
  brokerApi: (cid: string) => ({
    get: (path: string) => {
      broker.calls.push(`${cid} ${path}`);
      return broker.respond(cid, path);
    },
  }),
}));

const queues = (...names: string[]) => ({ items: names.map((name) => ({ name, vhost: "/", messages: 1, type: "classic" })) });

/** Answers every queue search with the queues whose name holds the query, and nothing else. */
function answerFrom(names: Record<string, string[]>, delays: Record<string, number> = {}): Responder {
  return async (cid, path) => {
    if (delays[cid]) await new Promise((resolve) => setTimeout(resolve, delays[cid]));
    if (!path.startsWith("queues")) return path.startsWith("vhosts") ? [] : { items: [] };
    const query = new URLSearchParams(path.split("?")[1]).get("name") ?? "";
    return queues(...(names[cid] ?? []).filter((name) => name.includes(query)));
  };
}

const names = (search: { results: { name: string }[] }) => search.results.map((found) => found.name);

describe("useObjectSearch", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    broker.calls = [];
    setConnections([profileFixture("c1"), profileFixture("c2")], ["c2", "c1"]);
  });
  afterEach(() => vi.useRealTimers());

  it("searches nothing for a query shorter than two characters", async () => {
    broker.respond = answerFrom({});
    const { result } = renderHook(() => useObjectSearch(" o "));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(result.current).toEqual({ results: [], loading: false, failures: [] });
    expect(broker.calls).toEqual([]);
  });

  it("searches nothing while disabled", async () => {
    broker.respond = answerFrom({});
    const { result } = renderHook(() => useObjectSearch("orders", false));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(result.current.loading).toBe(false);
    expect(broker.calls).toEqual([]);
  });

  it("sends one search for quick typing, 180 ms after the last key, three requests per connection", async () => {
    broker.respond = answerFrom({ c1: ["orders"], c2: ["orders.dlq", "billing"] });
    const { result, rerender } = renderHook(({ query }) => useObjectSearch(query), { initialProps: { query: "ord" } });
    await act(() => vi.advanceTimersByTimeAsync(100));
    rerender({ query: "orde" });
    await act(() => vi.advanceTimersByTimeAsync(179));
    expect(broker.calls).toEqual([]);
    expect(result.current.loading).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(broker.calls).toHaveLength(6);
    expect(broker.calls.filter((call) => call.includes("name=orde&use_regex=false"))).toHaveLength(4);
    // Results come in the order of the sorted connection ids.
    expect(names(result.current)).toEqual(["orders", "orders.dlq"]);
    expect(result.current.loading).toBe(false);
  });

  it("narrows the older results to the new query until its answer arrives", async () => {
    broker.respond = answerFrom({ c1: ["ord-a", "orders", "Order-b"] }, { c1: 500 });
    const { result, rerender } = renderHook(({ query }) => useObjectSearch(query), { initialProps: { query: "ord" } });
    await act(() => vi.advanceTimersByTimeAsync(180 + 500));
    expect(names(result.current)).toEqual(["ord-a", "orders"]);
    rerender({ query: "ORDE" });
    expect(result.current.loading).toBe(true);
    expect(names(result.current)).toEqual(["orders"]);
    await act(() => vi.advanceTimersByTimeAsync(180 + 499));
    expect(result.current.loading).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1));
    // The server's own matching is case-sensitive in this fake: the new answer replaces the narrowed one as it is.
    expect(names(result.current)).toEqual([]);
    expect(result.current.loading).toBe(false);
  });

  it("drops the answer of a search that a newer query replaced", async () => {
    broker.respond = answerFrom({ c1: ["orders", "billing"] }, { c1: 1000 });
    const { result, rerender } = renderHook(({ query }) => useObjectSearch(query), { initialProps: { query: "orders" } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    rerender({ query: "bill" });
    await act(() => vi.advanceTimersByTimeAsync(900));
    // The first answer arrived meanwhile and was not taken.
    expect(result.current).toEqual({ results: [], loading: true, failures: [] });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(names(result.current)).toEqual(["billing"]);
  });

  it("keeps one connection's failure apart from the others' results", async () => {
    const working = answerFrom({ c1: ["orders"] });
    broker.respond = (cid, path) => (cid === "c2" ? Promise.reject(new Error("401 Unauthorized")) : working(cid, path));
    const { result } = renderHook(() => useObjectSearch("orders"));
    await act(() => vi.advanceTimersByTimeAsync(180));
    expect(names(result.current)).toEqual(["orders"]);
    expect(result.current.failures).toEqual([{ cid: "c2", error: "401 Unauthorized" }]);
  });

  it("searches again when the connected profiles change", async () => {
    broker.respond = answerFrom({ c1: ["orders"], c3: ["orders-3"] });
    const { result } = renderHook(() => useObjectSearch("orders"));
    await act(() => vi.advanceTimersByTimeAsync(180));
    expect(names(result.current)).toEqual(["orders"]);
    act(() => setConnections([profileFixture("c1"), profileFixture("c3")], ["c1", "c3"]));
    await act(() => vi.advanceTimersByTimeAsync(180));
    expect(names(result.current)).toEqual(["orders", "orders-3"]);
  });
});
