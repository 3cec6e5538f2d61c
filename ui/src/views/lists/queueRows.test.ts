import { describe, expect, it } from "vitest";
import {
  bulkDeleteConfirmation,
  firstNames,
  narrowQueues,
  narrowingActive,
  purgeOnDelete,
  queueCountStrip,
  queueFeatureChips,
  queueKey,
  typeChoiceSort,
  type QueueNarrowing,
  type QueueRow,
} from "./queueRows";

const chipsOf = (queue: Parameters<typeof queueFeatureChips>[0]) => queueFeatureChips(queue).map((chip) => [chip.text, chip.title]);

describe("queueFeatureChips", () => {
  it.each([
    [{}, []],
    [{ durable: true, auto_delete: true, exclusive: true }, [["D", "durable"], ["AD", "auto-delete"], ["Excl", "exclusive"]]],
    [{ arguments: { "x-queue-type": "quorum" } }, []],
    [{ arguments: { "x-dead-letter-exchange": "dlx" } }, [["DLX", "dead-letter-exchange: dlx"]]],
    [
      { arguments: { "x-max-length": 10, "x-max-length-bytes": 2048 } },
      [["Lim", "max-length: 10"]],
    ],
    [{ arguments: { "x-max-length-bytes": 2048 } }, [["Lim", "max-length-bytes: 2048"]]],
    [
      {
        durable: true,
        policy: "ha",
        arguments: { "x-single-active-consumer": true, "x-expires": 60000, "x-message-ttl": 5000, "x-queue-type": "classic", "x-custom": 1, "x-other": "a" },
      },
      [
        ["D", "durable"],
        ["TTL", "message-ttl: 5000"],
        ["Exp", "expires: 60000"],
        ["SAC", "single-active-consumer: true"],
        ["Pol", "policy ha"],
        ["args 2", "other arguments"],
      ],
    ],
    [{ policy: "" }, []],
    [{ policy: null }, []],
  ])("%j shows %j", (queue, chips) => {
    expect(chipsOf(queue as Parameters<typeof queueFeatureChips>[0])).toEqual(chips);
  });
});

const rows: QueueRow[] = [
  { name: "a", vhost: "/", type: "classic", messages: 3, consumers: 0 },
  { name: "b", vhost: "/", messages: 0, consumers: 0 },
  { name: "c", vhost: "/", type: "quorum", messages: 9, consumers: 2 },
  { name: "s", vhost: "/", type: "stream", messages: 100, consumers: 0 },
];
const none: QueueNarrowing = { type: "all", withMessages: false, withoutConsumers: false };

describe("narrowQueues", () => {
  it.each<[Partial<QueueNarrowing>, string[]]>([
    [{}, ["a", "b", "c", "s"]],
    [{ type: "classic" }, ["a", "b"]],
    [{ type: "quorum" }, ["c"]],
    [{ type: "stream" }, ["s"]],
    [{ withMessages: true }, ["a", "c", "s"]],
    [{ withoutConsumers: true }, ["a", "b", "s"]],
    [{ withMessages: true, withoutConsumers: true, type: "classic" }, ["a"]],
  ])("%j keeps %j", (narrowing, names) => {
    expect(narrowQueues(rows, { ...none, ...narrowing }).map((queue) => queue.name)).toEqual(names);
  });

  it("gives back the page itself without narrowing", () => {
    expect(narrowQueues(rows, none)).toBe(rows);
    expect(narrowingActive(none)).toBe(false);
  });
});

describe("queueCountStrip", () => {
  const base = { narrowing: none, shown: 500, pageRows: 500, filtered: 3000, total: 3000, filterText: "", vhost: null as string | null };
  it.each([
    [{}, 3000, null],
    [{ vhost: "shop" }, 3000, "vhost shop"],
    [{ filterText: "orders", filtered: 40, shown: 40, pageRows: 40 }, 40, "of 3000"],
    [{ filterText: "orders", filtered: 40, shown: 40, pageRows: 40, vhost: "shop" }, 40, "of 3000"],
    [{ narrowing: { ...none, withMessages: true }, shown: 12 }, 12, "of 500 on this page"],
    [{ narrowing: { ...none, type: "stream" as const }, shown: 20, vhost: "shop" }, 20, "of 500 on this page"],
  ])("%j counts %i with scope %j", (extra, count, scope) => {
    expect(queueCountStrip({ ...base, ...extra })).toEqual({ count, scope });
  });
});

describe("typeChoiceSort", () => {
  it.each([
    ["stream", { column: "type", desc: true }],
    ["classic", { column: "type", desc: false }],
    ["quorum", null],
    ["all", null],
  ] as const)("%s sorts by %j", (type, sort) => {
    expect(typeChoiceSort(type)).toEqual(sort);
  });
});

describe("deleting several queues", () => {
  it.each([
    [["a"], "a"],
    [["a", "b", "c", "d", "e"], "a, b, c, d, e"],
    [["a", "b", "c", "d", "e", "f"], "a, b, c, d, e, ..."],
  ])("lists %j as %j", (names, text) => {
    expect(firstNames(names)).toBe(text);
  });

  it("asks with the count and the first five names", () => {
    expect(bulkDeleteConfirmation(["q1", "q2", "q3", "q4", "q5", "q6", "q7"])).toEqual({
      title: "Delete 7 queues",
      message: "This deletes 7 queues with their messages: q1, q2, q3, q4, q5, ....",
      confirmLabel: "Delete",
    });
  });
});

describe("purgeOnDelete", () => {
  const ready = { type: "classic", messages_ready: 4 };
  it.each([
    [[ready], false, true],
    [[{ messages_ready: 4 }], false, true],
    [[ready], true, false],
    [[{ ...ready, type: "stream" }], false, false],
    [[{ ...ready, messages_ready: 0 }], false, false],
    [[{ type: "quorum" }], false, false],
    [[ready, ready], false, false],
    [[], false, false],
  ])("%j on read-only %s: %s", (selected, readOnly, purge) => {
    expect(purgeOnDelete(selected, readOnly)).toBe(purge);
  });
});

it("keys a queue by virtual host and name", () => {
  expect(queueKey({ vhost: "/", name: "a" })).toBe("/\u0000a");
  expect(queueKey({ vhost: "a", name: "" })).not.toBe(queueKey({ vhost: "", name: "a" }));
});
