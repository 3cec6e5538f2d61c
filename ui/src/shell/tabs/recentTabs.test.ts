import { describe, expect, it } from "vitest";
import { RecentTabs } from "./recentTabs";
import type { Tab } from "./tab";

function tab(id: string, connectionId: string | null): Tab {
  const connection = connectionId === null ? null : { id: connectionId, name: connectionId, summary: "" };
  return { id, kind: "overview", connection, vhost: null, name: null, section: null, view: null, focus: null };
}

const a = tab("a", "c1");
const b = tab("b", "c1");
const c = tab("c", "c2");
const g = tab("g", null);

describe("RecentTabs", () => {
  it("lists the recently activated open tabs first, most recent first, then the rest in strip order", () => {
    const recent = new RecentTabs();
    recent.activated(b);
    recent.activated(a);
    recent.activated(b);
    expect(recent.ids([a, b, c, g])).toEqual(["b", "a", "c", "g"]);
    // A closed tab is skipped, not forgotten.
    expect(recent.ids([a, c, g])).toEqual(["a", "c", "g"]);
  });

  it("keeps at most 50 ids", () => {
    const recent = new RecentTabs();
    const many = Array.from({ length: 60 }, (_, index) => tab(`t${index}`, null));
    for (const each of many) recent.activated(each);
    // The ten used longest ago fall off the list and come after it in strip order.
    expect(recent.ids(many).slice(0, 3)).toEqual(["t59", "t58", "t57"]);
    expect(recent.ids(many).slice(49)).toEqual(["t10", ...many.slice(0, 10).map((each) => each.id)]);
  });

  it("remembers each connection's last tab, and falls back to its rightmost open tab once that closes", () => {
    const recent = new RecentTabs();
    recent.activated(a);
    recent.activated(b);
    recent.activated(a);
    recent.activated(g);
    expect(recent.lastFor("c1", [a, b, c, g])).toBe("a");
    expect(recent.lastFor("c1", [b, c, g])).toBe("b");
    expect(recent.lastFor("c2", [a, b, c, g])).toBe("c");
    expect(recent.lastFor("c2", [a, b, g])).toBeNull();
  });
});
