import { describe, expect, it, vi } from "vitest";
import { foundObjects, narrowResults, searchKey } from "./objectSearch";
import { searchConnection, searchPaths } from "./searchConnection";

const broker = vi.hoisted(() => ({ get: null as unknown as (path: string) => Promise<unknown> }));
vi.mock("../data/brokerApi", () => ({ brokerApi: () => ({ get: (path: string) => broker.get(path) }) }));

describe("searchPaths", () => {
  it("sends the name as plain text with use_regex false", () => {
    expect(searchPaths(' a(b[c]%&" ')).toEqual({
      queues: "queues?columns=name%2Cvhost%2Cmessages%2Ctype&page=1&page_size=100&name=a(b%5Bc%5D%25%26%22&use_regex=false",
      exchanges: "exchanges?columns=name%2Cvhost%2Ctype&page=1&page_size=100&name=a(b%5Bc%5D%25%26%22&use_regex=false",
      vhosts: "vhosts?columns=name",
    });
  });
});

describe("searchKey", () => {
  it.each([
    [["b", "a"], "or", true, "a,b|or"],
    [["a"], "  orders  ", true, "a|orders"],
    [["a"], " o ", true, ""],
    [["a"], "orders", false, ""],
    [[], "orders", true, "|orders"],
  ])("%j and %j (enabled %s) give %j", (ids, query, enabled, expected) => {
    expect(searchKey(ids, query, enabled)).toBe(expected);
  });
});

describe("narrowResults", () => {
  it("keeps the names that hold the query, whatever the case", () => {
    const found = ["Orders", "ord", "x-orders-y"].map((name) => ({ cid: "c", kind: "queue" as const, vhost: "/", name }));
    expect(narrowResults(found, " ORDE ").map((f) => f.name)).toEqual(["Orders", "x-orders-y"]);
  });
});

describe("foundObjects", () => {
  it("lists matching vhosts, then every queue, then exchanges without the default and amq. ones", () => {
    const objects = foundObjects("c", "ord", {
      vhosts: [{ name: "orders" }, { name: "billing" }, { name: "ORDERS-2" }],
      queues: { items: [{ name: "ord-q", vhost: "orders", messages: 5, type: "quorum" }, { name: "x", vhost: "/", messages: null }] },
      exchanges: { items: [{ name: "", vhost: "/", type: "direct" }, { name: "amq.direct", vhost: "/", type: "direct" }, { name: "ord-x", vhost: "/", type: "topic" }] },
    });
    expect(objects).toEqual([
      { cid: "c", kind: "vhost", vhost: "orders", name: "orders" },
      { cid: "c", kind: "vhost", vhost: "ORDERS-2", name: "ORDERS-2" },
      { cid: "c", kind: "queue", vhost: "orders", name: "ord-q", type: "quorum", messages: 5 },
      { cid: "c", kind: "queue", vhost: "/", name: "x", type: undefined, messages: undefined },
      { cid: "c", kind: "exchange", vhost: "/", name: "ord-x", type: "topic" },
    ]);
  });

  it("reads missing or odd answers as empty", () => {
    expect(foundObjects("c", "x", { queues: undefined, exchanges: "nonsense", vhosts: null })).toEqual([]);
  });
});

describe("searchConnection", () => {
  it("keeps the answers that came and reports the first failed request", async () => {
    broker.get = (path) =>
      path.startsWith("queues") ? Promise.resolve({ items: [{ name: "orders", vhost: "/" }] }) : Promise.reject(new Error(`refused ${path.split("?")[0]}`));
    const search = await searchConnection("c", "orders");
    expect(search.objects.map((found) => found.name)).toEqual(["orders"]);
    expect(search.error).toBe("refused exchanges");
  });

  it("counts a missing session as a failure, not as no match", async () => {
    broker.get = () => {
      throw new Error("Not connected");
    };
    expect(await searchConnection("c", "orders")).toEqual({ objects: [], error: "Not connected" });
  });
});
