import { describe, expect, it } from "vitest";
import { profileFixture } from "../test/connectionFixtures";
import { crossClusterEntries, problemCountText } from "./crossCluster";

const prod = profileFixture("p", { name: "prod", environment: "production", color: "#D6453D" });
const stage = profileFixture("s", { name: "stage", environment: "staging" });

const inputs = (queues: Record<string, unknown>[], nodes: Record<string, unknown>[] = []) => ({ data: { queues, nodes }, error: null });

describe("crossClusterEntries", () => {
  it("puts a critical problem on staging before a warning on production", () => {
    const entries = crossClusterEntries([prod, stage], {
      p: inputs([{ vhost: "/", name: "a", messages_ready: 100 }]),
      s: inputs([{ vhost: "/", name: "b", messages_ready: 1000 }]),
    });
    expect(entries.map((e) => [e.cluster, e.problem.severity])).toEqual([
      ["stage", "crit"],
      ["prod", "warn"],
    ]);
    expect(entries[1]).toMatchObject({ connectionId: "p", color: "#D6453D", production: true });
  });

  it("sorts two critical problems production first", () => {
    const entries = crossClusterEntries([stage, prod], {
      p: inputs([{ vhost: "/", name: "z", messages_ready: 1000 }]),
      s: inputs([{ vhost: "/", name: "a", messages_ready: 1000 }]),
    });
    expect(entries.map((e) => e.cluster)).toEqual(["prod", "stage"]);
  });

  it("shows a cluster that failed before any answer as unreachable, and keeps the problems of one that failed later", () => {
    const entries = crossClusterEntries([prod, stage], {
      p: { data: undefined, error: "queues: 500 Internal Server Error" },
      s: { data: { queues: [{ vhost: "/", name: "q", state: "down" }], nodes: [] }, error: "timed out" },
    });
    expect(entries.map((e) => [e.cluster, e.problem.title, e.problem.detail])).toEqual([
      ["prod", "Cluster unreachable", "queues: 500 Internal Server Error"],
      ["stage", "Queue not running", "State: down"],
    ]);
  });

  it("leaves out connected profiles that have not reported", () => {
    expect(crossClusterEntries([prod], {})).toEqual([]);
  });
});

describe("problemCountText", () => {
  it.each([
    [["a", "a", "a"], "3 across 1 cluster"],
    [["a", "b"], "2 across 2 clusters"],
    [[], "0 across 0 clusters"],
  ])("%j reads %j", (ids, expected) => {
    expect(problemCountText(ids.map((connectionId) => ({ connectionId })))).toBe(expected);
  });
});
