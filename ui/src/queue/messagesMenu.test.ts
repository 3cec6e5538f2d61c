import { describe, expect, it, vi } from "vitest";
import type { MenuEntry, MenuItem } from "../kit/menus";
import { decodeMessage } from "./messageRow";
import { menuRows, rowMenuEntries, type RowMenuActions } from "./messagesMenu";
import { deadLettered, record } from "./test/records";

const plain = decodeMessage(record({ fingerprint: "p" }), 0);
const dead = decodeMessage(deadLettered([{ queue: "orders", reason: "rejected", count: 1 }], { fingerprint: "d" }), 1);
const other = decodeMessage(record({ fingerprint: "o" }), 2);

const actions = (): RowMenuActions => ({ copy: vi.fn(), republish: vi.fn(), replay: vi.fn(), move: vi.fn(), exportRows: vi.fn(), remove: vi.fn() });
const items = (entries: MenuEntry[]) => entries.filter((entry): entry is MenuItem => "label" in entry);
const state = (entries: MenuEntry[]) => items(entries).map((entry) => [entry.label, !entry.disabled]);

describe("menuRows", () => {
  it.each([
    ["one selected: the clicked row", new Set([plain.key]), [plain]],
    ["several selected: the chosen visible rows", new Set([plain.key, dead.key]), [plain, dead]],
    ["chosen rows hidden by the filter don't count", new Set([plain.key, "gone#9"]), [dead]],
  ])("%s", (_, selected, expected) => {
    expect(menuRows(_ === "chosen rows hidden by the filter don't count" ? dead : plain, [plain, dead, other], selected)).toEqual(expected);
  });
});

describe("rowMenuEntries", () => {
  it.each([
    [
      "one writable dead letter",
      [dead],
      true,
      [["Copy payload", true], ["Republish to…", true], ["Replay to origin", true], ["Move…", true], ["Export as JSON", true], ["Delete…", true]],
    ],
    [
      "one row without x-death can't be replayed",
      [plain],
      true,
      [["Copy payload", true], ["Republish to…", true], ["Replay to origin", false], ["Move…", true], ["Export as JSON", true], ["Delete…", true]],
    ],
    [
      "several rows, one dead-lettered",
      [plain, dead],
      true,
      [["Copy payload", true], ["Republish to…", true], ["Replay 2 messages to origin", true], ["Move 2 messages…", true], ["Export 2 messages as JSON", true], ["Delete 2 messages…", true]],
    ],
    [
      "rows that can't be written",
      [dead],
      false,
      [["Copy payload", true], ["Republish to…", true], ["Replay to origin", false], ["Move…", false], ["Export as JSON", true], ["Delete…", false]],
    ],
  ])("%s", (_, rows, writable, expected) => {
    expect(state(rowMenuEntries(rows[0], rows, writable, actions()))).toEqual(expected);
  });

  it("shows the shortcuts, marks Delete as danger and acts on the right rows", () => {
    const acts = actions();
    const entries = items(rowMenuEntries(plain, [plain, dead], true, acts));
    expect(entries.map((entry) => entry.shortcut ?? null)).toEqual(["Ctrl C", "R", null, null, null, null]);
    expect(entries.at(-1)?.danger).toBe(true);
    for (const entry of entries) entry.onSelect();
    expect(acts.copy).toHaveBeenCalledWith(plain);
    expect(acts.republish).toHaveBeenCalledWith(plain);
    for (const fn of [acts.replay, acts.move, acts.exportRows, acts.remove]) expect(fn).toHaveBeenCalledWith([plain, dead]);
  });
});
