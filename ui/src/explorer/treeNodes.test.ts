import { describe, expect, it } from "vitest";
import { isNodeOpen, nodeIds, nodesToReveal, storedFolders, withOpened } from "./treeNodes";

const conn = { id: "c1", name: "prod", summary: "" };

describe("node ids", () => {
  it("names every node by its kind and path", () => {
    expect([
      nodeIds.folder("staging"),
      nodeIds.connection("c1"),
      nodeIds.runtime("c1"),
      nodeIds.admin("c1"),
      nodeIds.vhost("c1", "/"),
      nodeIds.group("c1", "a:b", "streams"),
    ]).toEqual(["f:staging", "c:c1", "r:c1", "a:c1", "v:c1:/", "g:c1:a:b:streams"]);
  });

  it.each([
    [{}, "f:production", true],
    [{}, "c:c1", false],
    [{ "f:production": false }, "f:production", false],
    [{ "c:c1": true }, "c:c1", true],
  ])("in %j, %s is open: %s", (open, id, expected) => {
    expect(isNodeOpen(open, id)).toBe(expected);
  });
});

describe("nodesToReveal", () => {
  it.each([
    ["a queue", { kind: "queue", vhost: "/" }, ["c:c1", "f:production", "v:c1:/", "g:c1:/:queues", "g:c1:/:streams"]],
    ["an exchange", { kind: "exchange", vhost: "b" }, ["c:c1", "f:production", "v:c1:b", "g:c1:b:exchanges"]],
    ["a stream list", { kind: "streams", vhost: "b" }, ["c:c1", "f:production", "v:c1:b"]],
    ["the queue list of every vhost", { kind: "queues", vhost: null }, ["c:c1", "f:production"]],
    ["the nodes", { kind: "nodes", vhost: null }, ["c:c1", "f:production", "r:c1"]],
    ["the channels", { kind: "channels", vhost: null }, ["c:c1", "f:production", "r:c1"]],
    ["an admin section", { kind: "admin", vhost: null }, ["c:c1", "f:production", "a:c1"]],
    ["the overview", { kind: "overview", vhost: null }, ["c:c1", "f:production"]],
  ] as const)("%s", (_, tab, expected) => {
    expect(nodesToReveal({ ...tab, connection: conn }, "production")).toEqual(expected);
  });

  it("opens nothing for the all-clusters tab", () => {
    expect(nodesToReveal({ kind: "global", connection: null, vhost: null }, undefined)).toEqual([]);
  });
});

describe("withOpened", () => {
  it("answers the same map when everything is open already", () => {
    const open = { "c:c1": true };
    expect(withOpened(open, ["c:c1", "f:test"])).toBe(open);
  });

  it("opens the closed ones, a closed folder included", () => {
    expect(withOpened({ "f:test": false }, ["c:c1", "f:test"])).toEqual({ "f:test": true, "c:c1": true });
  });
});

describe("storedFolders", () => {
  it.each([
    [{ "f:test": false, "c:c1": true, "f:prod": "yes" }, { "f:test": false }],
    [null, {}],
    ["text", {}],
    [[true], {}],
  ])("%j keeps %j", (value, expected) => {
    expect(storedFolders(value)).toEqual(expected);
  });
});
