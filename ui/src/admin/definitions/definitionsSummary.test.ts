import { describe, expect, it } from "vitest";
import { formatInt } from "../../kit/format";
import { copyCounts, copyQuestion, definitionsSummary, exportFileName, importMessage, readDefinitionsText } from "./definitionsSummary";

describe("definitionsSummary", () => {
  it.each<[unknown, [string, number][]]>([
    [{ users: [] }, [["Users", 0]]],
    [
      { queues: [1, 2], vhosts: [1], bindings: [], other: [1], parameters: [1], global_parameters: [1, 2, 3] },
      [
        ["Virtual hosts", 1],
        ["Queues", 2],
        ["Bindings", 0],
        ["Parameters", 1],
        ["Global parameters", 3],
      ],
    ],
    [{}, []],
    [[{ users: [] }], []],
    [null, []],
    [42, []],
    [{ users: "alice" }, []],
  ])("of %j is %j", (document, counts) => {
    expect(definitionsSummary(document).map(({ label, count }) => [label, count])).toEqual(counts);
  });
});

describe("readDefinitionsText", () => {
  it.each<[string, unknown]>([
    ['{"users": []}', { ok: true, counts: [{ label: "Users", count: 0 }] }],
    ["{}", { ok: false, message: "That file has no definitions in it (no users, vhosts, queues, exchanges, bindings or policies)." }],
    ["42", { ok: false, message: "That file has no definitions in it (no users, vhosts, queues, exchanges, bindings or policies)." }],
    ["not json", { ok: false, message: "That file is not valid JSON." }],
    ['{"users": [] ', { ok: false, message: "That file is not valid JSON." }],
    ['{"vhosts": [{"name": "x"}], "queues": {"name": "q"}}', { ok: false, message: "Queues in that file is not a list." }],
    ['{"topic_permissions": null}', { ok: false, message: "Topic permissions in that file is not a list." }],
    ['{"queues": [], "rabbit_version": "3.10.8"}', { ok: true, counts: [{ label: "Queues", count: 0 }] }],
  ])("reads %j", (text, outcome) => {
    expect(readDefinitionsText(text)).toEqual(outcome);
  });
});

describe("exportFileName", () => {
  it.each<[string | null, string | null, string]>([
    ["Prod EU", "/", "Prod-EU---definitions.json"],
    ["Prod EU", null, "Prod-EU-definitions.json"],
    ["Prod EU", "billing v2", "Prod-EU-billing-v2-definitions.json"],
    ["a/b::c", "x_y.z-1", "a-b-c-x_y.z-1-definitions.json"],
    ["Zürich ops", null, "Zürich-ops-definitions.json"],
    [null, null, "broker-definitions.json"],
    ["", "/", "broker---definitions.json"],
  ])("names %j with vhost %j %j", (name, vhost, file) => {
    expect(exportFileName(name, vhost)).toBe(file);
  });
});

describe("texts", () => {
  it("asks an import with the counts and the scope", () => {
    const counts = [
      { label: "Virtual hosts", count: 1 },
      { label: "Queues", count: 1200 },
    ];
    expect(importMessage(counts, "billing", formatInt)).toBe(
      "1 virtual hosts, 1,200 queues are merged into vhost billing. Anything with the same name is overwritten; nothing is deleted.",
    );
    expect(importMessage(counts, null, formatInt)).toContain("are merged into the broker.");
  });

  it.each<[unknown, string]>([
    [{ exchanges: [1], queues: [1, 2], bindings: [1], policies: [] }, "1 exchanges, 2 queues, 1 bindings, 0 policies"],
    [{ queues: [1], parameters: [1, 2] }, "0 exchanges, 1 queues, 0 bindings, 0 policies, 2 parameters"],
    [{ parameters: [] }, "0 exchanges, 0 queues, 0 bindings, 0 policies"],
    [null, "0 exchanges, 0 queues, 0 bindings, 0 policies"],
  ])("counts a copy of %j as %j", (document, text) => {
    expect(copyCounts(document, formatInt)).toBe(text);
  });

  it("asks a copy naming both connections, or this cluster without a name", () => {
    expect(copyQuestion("1 exchanges", "billing", null, "Prod EU")).toEqual({
      title: "Copy billing to Prod EU?",
      message:
        "1 exchanges from billing on this cluster are merged into billing on Prod EU (created if missing). Objects that already exist keep their settings when they match, and are refused when they differ. Messages are not copied.",
    });
  });
});
