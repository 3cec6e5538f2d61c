import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { dropLive } from "../../data/liveCache";
import type { Tab } from "../../shell/tabs/tab";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { connectProfiles, fakeBroker, profile } from "../../test/fakeBroker";
import { stubResizeObserver } from "../../test/resizeObserver";
import TopologyView from "./TopologyView";


const tab = (extra: Partial<Tab> = {}): Tab => ({
  id: "t",
  kind: "topology",
  connection: { id: "c1", name: "Broker c1", summary: "" },
  vhost: null,
  name: null,
  section: null,
  view: null,
  focus: null,
  ...extra,
});

function broker() {
  return fakeBroker(({ path }) => {
    if (path === "vhosts?columns=name") return [{ name: "/" }, { name: "shop" }];
    if (path.startsWith("queues?columns=vhost")) return { items: [{ vhost: "shop" }], total_count: 1 };
    if (path.startsWith("exchanges/shop?")) {
      return {
        items: [
          { name: "", type: "direct" },
          { name: "orders", type: "topic", message_stats: { publish_in_details: { rate: 2 } } },
          { name: "guarded", type: "direct", arguments: { "alternate-exchange": "orders" } },
          { name: "amq.topic", type: "topic" },
        ],
      };
    }
    if (path.startsWith("queues/shop?columns=name%2Ctype")) {
      return { items: [{ name: "eu", type: "quorum", arguments: { "x-dead-letter-exchange": "gone" } }, { name: "audit", type: "classic", arguments: {} }], total_count: 2 };
    }
    if (path.startsWith("queues/shop?columns=name%2Cmessages")) return { items: [{ name: "eu", messages: 5, consumers: 0 }, { name: "audit", messages: 0, consumers: 1 }] };
    if (path.startsWith("bindings/shop?")) {
      return [
        { source: "", destination: "eu", destination_type: "queue", routing_key: "eu", arguments: {} },
        { source: "orders", destination: "eu", destination_type: "queue", routing_key: "order.eu.*", arguments: {} },
        { source: "orders", destination: "audit", destination_type: "queue", routing_key: "#", arguments: {} },
      ];
    }
    if (path.startsWith("consumers/shop?")) return [{ queue: { name: "audit" }, channel_details: { connection_name: "127.0.0.1:5000 -> 127.0.0.1:5672 (1)" } }];
    if (path.startsWith("exchanges/shop/orders?columns=name%2Cincoming")) return { incoming: [{ channel_details: { connection_name: "billing-app" } }] };
    return null;
  });
}

describe("TopologyView", () => {
  beforeEach(() => {
    stubResizeObserver();
    connectProfiles(profile("c1"));
    useTabsStore.getState().closeAllTabs();
  });
  afterEach(() => dropLive(""));

  it("draws the virtual host that holds queues, with publishers, consumers and a broken dead-letter edge", async () => {
    broker();
    render(<TopologyView tab={tab()} shown active />);
    const drawing = await screen.findByRole("img", { name: "Topology of vhost shop" });
    const nodes = [...drawing.querySelectorAll("[data-node]")].map((node) => node.getAttribute("data-node")).sort();
    expect(nodes).toEqual(["c:127.0.0.1:5000", "p:billing-app", "q:audit", "q:eu", "x:gone", "x:guarded", "x:orders"]);
    expect(drawing.querySelector('[data-kind="broken"]')).not.toBeNull();
    expect(screen.getByText("7 objects")).toBeInTheDocument();
    await waitFor(() => expect(drawing.querySelector('[data-node="q:eu"] [data-badge="crit"]')).not.toBeNull());
  });

  it("traces a message, selects a node to inspect it, and filters", async () => {
    broker();
    render(<TopologyView tab={tab({ vhost: "shop" })} shown active />);
    await screen.findByRole("img", { name: "Topology of vhost shop" });
    const user = userEvent.setup({ delay: null });
    expect(screen.getByRole("combobox", { name: "Exchange to trace" })).toHaveValue("guarded");
    await user.selectOptions(screen.getByRole("combobox", { name: "Exchange to trace" }), "orders");
    await user.type(screen.getByRole("textbox", { name: "Routing key to trace" }), "order.eu.x{Enter}");
    expect(screen.getByText(/Routes to 2 queues/)).toHaveTextContent("Routes to 2 queues: eu, audit");
    const inspector = screen.getByRole("complementary", { name: "Selection" });
    expect(within(inspector).getByText("Route")).toBeInTheDocument();
    expect(within(inspector).getByText("orders · order.eu.x")).toBeInTheDocument();

    await user.selectOptions(screen.getByRole("combobox", { name: "Exchange to trace" }), "guarded");
    await user.click(screen.getByRole("button", { name: "Trace a message" }));
    expect(screen.getByText(/alternate exchanges aren't followed here/)).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Clear" }));

    await user.click(screen.getByRole("button", { name: /^gone, missing exchange/ }));
    expect(within(inspector).getByText(/dead-letter into the void/)).toBeInTheDocument();
    expect(within(inspector).getByRole("button", { name: "eu" })).toBeInTheDocument();
    await user.click(within(inspector).getByRole("button", { name: "eu" }));
    expect(useTabsStore.getState().tabs.map((entry) => [entry.kind, entry.vhost, entry.name])).toEqual([["queue", "shop", "eu"]]);

    await user.type(screen.getByPlaceholderText("Filter objects"), "audit");
    await waitFor(() => expect(screen.getByText("3 objects")).toBeInTheDocument());
    await user.clear(screen.getByPlaceholderText("Filter objects"));
    await user.type(screen.getByPlaceholderText("Filter objects"), "nothing-like-it");
    expect(await screen.findByText("No exchange or queue matches the filter.")).toBeInTheDocument();
  });

  it("says when the tab has no connection", () => {
    render(<TopologyView tab={tab({ connection: null })} shown active />);
    expect(screen.getByText("This tab is not on a connection.")).toBeInTheDocument();
  });
});
