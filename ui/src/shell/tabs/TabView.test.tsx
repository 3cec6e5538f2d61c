import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Tab, TabKind } from "./tab";
import { tabId } from "./tab";
import { TabView } from "./TabView";
import { registerTabViews, type TabViewProps } from "./tabViews";

function tabOf(kind: TabKind): Tab {
  const spec = { kind, connection: { id: "c1", name: "prod", summary: "" }, vhost: "/", name: "orders", section: null, view: null, focus: null };
  return { id: tabId(spec), ...spec };
}

describe("TabView", () => {
  it("shows a view registered after the module loaded, and the placeholder for a kind without one", async () => {
    // The host module is already loaded (imported above) and renders before anything registers.
    const { rerender } = render(<TabView tab={tabOf("queue")} shown active />);
    expect(document.querySelector("[data-slot=tab-placeholder]")).toHaveAttribute("data-kind", "queue");

    registerTabViews({
      queue: async () => ({ default: ({ tab, shown }: TabViewProps) => <p>{`queue view of ${tab.name}, ${shown ? "shown" : "hidden"}`}</p> }),
    });
    rerender(<TabView tab={tabOf("queue")} shown={false} active />);
    expect(await screen.findByText("queue view of orders, hidden")).toBeInTheDocument();

    rerender(<TabView tab={tabOf("exchanges")} shown active />);
    expect(document.querySelector("[data-slot=tab-placeholder]")).toHaveAttribute("data-kind", "exchanges");
  });

  it("refuses a second view for one kind", () => {
    registerTabViews({ nodes: async () => ({ default: () => null }) });
    expect(() => registerTabViews({ nodes: async () => ({ default: () => null }) })).toThrow('The view of tab kind "nodes" is registered twice');
  });
});
