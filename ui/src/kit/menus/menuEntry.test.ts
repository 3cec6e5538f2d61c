import { describe, expect, it } from "vitest";
import { menuEntryKey, type MenuEntry } from "./menuEntry";

describe("menuEntryKey", () => {
  it.each<[string, MenuEntry, number, string]>([
    ["an item, by its label", { label: "Purge", onSelect: () => {} }, 3, "item:Purge"],
    ["a submenu, by its label", { submenu: "Copy", entries: [] }, 3, "submenu:Copy"],
    ["a heading, by its place", { heading: "Admin" }, 3, "heading:3"],
    ["a separator, by its place", { separator: true }, 3, "separator:3"],
  ])("keys %s", (_case, entry, index, key) => {
    expect(menuEntryKey(entry, index)).toBe(key);
  });

  it("keeps an item and a submenu of the same label apart", () => {
    expect(menuEntryKey({ label: "Copy", onSelect: () => {} }, 0)).not.toBe(menuEntryKey({ submenu: "Copy", entries: [] }, 1));
  });
});
