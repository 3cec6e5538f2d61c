import { beforeEach, describe, expect, it } from "vitest";
import { clearQueueEvents, noteQueueSample, queueEventsOf, queueSample, queueSampleChanges, type QueueSample } from "./queueEvents";

const sample = (change: Partial<QueueSample> = {}): QueueSample => ({ consumers: 0, policy: null, operatorPolicy: null, leader: null, online: null, ...change });

beforeEach(() => clearQueueEvents());

describe("queueSample", () => {
  it("reads missing consumers as 0 and empty policies as none", () => {
    expect(queueSample({ policy: "", operator_policy: null, leader: "rabbit@a", online: ["rabbit@a"] })).toEqual(
      sample({ leader: "rabbit@a", online: ["rabbit@a"] }),
    );
  });
});

describe("queueSampleChanges", () => {
  it.each<[string, QueueSample, QueueSample, string[]]>([
    ["nothing", sample(), sample(), []],
    ["consumers", sample(), sample({ consumers: 2 }), ["consumers 0 → 2"]],
    ["a policy applied", sample(), sample({ policy: "ttl" }), ["policy ttl applied"]],
    ["a policy changed", sample({ policy: "ttl" }), sample({ policy: "dlx" }), ["policy changed ttl → dlx"]],
    ["an operator policy removed", sample({ operatorPolicy: "cap" }), sample(), ["operator policy cap removed"]],
    ["the leader moved", sample({ leader: "rabbit@a" }), sample({ leader: "rabbit@b" }), ["leader moved to b"]],
    ["a leader that appears is no move", sample(), sample({ leader: "rabbit@b" }), []],
    [
      "members went and came",
      sample({ online: ["rabbit@a", "rabbit@b"] }),
      sample({ online: ["rabbit@a", "rabbit@c"] }),
      ["member b went offline", "member c came back online"],
    ],
    ["online unknown before", sample(), sample({ online: ["rabbit@a"] }), []],
    [
      "all at once, in order",
      sample({ consumers: 1, policy: "a", operatorPolicy: null, leader: "x@1", online: ["x@1"] }),
      sample({ consumers: 0, policy: null, operatorPolicy: "o", leader: "x@2", online: ["x@2"] }),
      ["consumers 1 → 0", "policy a removed", "operator policy o applied", "leader moved to 2", "member 1 went offline", "member 2 came back online"],
    ],
  ])("%s", (_, before, after, expected) => {
    expect(queueSampleChanges(before, after)).toEqual(expected);
  });
});

describe("noteQueueSample", () => {
  it("records nothing on the first sample, then each change newest first", () => {
    expect(noteQueueSample("c:/:q", sample(), 1)).toEqual([]);
    expect(noteQueueSample("c:/:q", sample({ consumers: 2 }), 2)).toEqual([{ at: 2, text: "consumers 0 → 2" }]);
    expect(noteQueueSample("c:/:q", sample({ consumers: 3 }), 3).map((event) => event.text)).toEqual(["consumers 2 → 3", "consumers 0 → 2"]);
  });

  it("answers the same list when nothing changed", () => {
    noteQueueSample("k", sample(), 1);
    const events = noteQueueSample("k", sample({ consumers: 1 }), 2);
    expect(noteQueueSample("k", sample({ consumers: 1 }), 3)).toBe(events);
  });

  it("keeps 20 events: the 21st pushes out the oldest", () => {
    noteQueueSample("k", sample(), 0);
    for (let i = 1; i <= 21; i += 1) noteQueueSample("k", sample({ consumers: i }), i);
    const events = queueEventsOf("k");
    expect(events).toHaveLength(20);
    expect(events[0].text).toBe("consumers 20 → 21");
    expect(events[19].text).toBe("consumers 1 → 2");
  });

  it("keeps each queue apart and outlives the tab", () => {
    noteQueueSample("a", sample(), 0);
    noteQueueSample("a", sample({ consumers: 1 }), 1);
    noteQueueSample("b", sample(), 0);
    expect(queueEventsOf("a")).toHaveLength(1);
    expect(queueEventsOf("b")).toEqual([]);
  });
});
