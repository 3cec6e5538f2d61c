import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore } from "../data/connectionsStore";
import { dropLive } from "../data/liveCache";
import { useTabsStore } from "../shell/tabs/tabsStore";
import { profileFixture, setConnections } from "../test/connectionFixtures";
import { stubResizeObserver } from "../test/resizeObserver";
import { GlobalView } from "./GlobalView";

const broker = vi.hoisted(() => ({ calls: [] as string[], answer: null as unknown as (cid: string, path: string) => unknown }));
vi.mock("../data/brokerApi", () => ({
  brokerApi: (cid: string) => ({
    get: async (path: string) => {
      broker.calls.push(`${cid} ${path.split("?")[0]}`);
      return broker.answer(cid, path);
    },
  }),
}));

const samples = (values: number[]) => ({ samples: values.map((sample, i) => ({ sample, timestamp: 1_700_000_000_000 - i * 10_000 })) });

const overview = {
  cluster_name: "rabbit@prod-1",
  rabbitmq_version: "3.10.8",
  queue_totals: { messages_ready: 12_500, messages_unacknowledged: 40, messages_details: samples([30, 20, 10]) },
  object_totals: { queues: 12, connections: 5, consumers: 8 },
  message_stats: { publish_details: { rate: 2.5, ...samples([300, 200, 100]) }, deliver_get_details: { rate: 1, ...samples([30, 20, 10]) } },
};

const prod = profileFixture("p", { name: "prod", environment: "production" });
const stage = profileFixture("s", { name: "stage", environment: "staging" });
const dev = profileFixture("d", { name: "dev", environment: "development" });

const tabsAtStart = useTabsStore.getState();

beforeEach(() => {
  broker.calls = [];
  useTabsStore.setState(tabsAtStart, true);
  stubResizeObserver();
  broker.answer = (cid, path) => {
    if (cid === "s") throw new Error("connection refused");
    if (path.startsWith("overview")) return overview;
    if (path.startsWith("nodes")) return [{ name: "rabbit@a", running: true }, { name: "rabbit@b", running: true, mem_alarm: true }];
    return { items: [{ vhost: "/", name: "orders.dlq", messages_ready: 7 }] };
  };
});
afterEach(() => ["p:", "s:", "d:"].forEach(dropLive));

const table = () => within(screen.getByRole("table", { name: "Clusters" }));
const rowOf = (name: string) => table().getByText(name).closest("tr")!;

describe("GlobalView", () => {
  it("invites a first connection when there is none", () => {
    setConnections([], []);
    render(<GlobalView shown />);
    expect(screen.getByText("No connections yet. Add one from the Explorer to see it here.")).toBeInTheDocument();
  });

  it("fetches nothing while its tab is not shown", async () => {
    setConnections([prod], ["p"]);
    render(<GlobalView shown={false} />);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(broker.calls).toEqual([]);
  });

  it("shows each profile's status and figures, grouped by environment, with tiles and the problems", async () => {
    setConnections([dev, stage, prod], ["p", "s"], { connectErrors: { d: "api error: 401 Unauthorized" } });
    const connect = vi.fn().mockResolvedValue(undefined);
    useConnectionsStore.setState({ connect });
    render(<GlobalView shown />);

    await within(await screen.findByRole("row", { name: /prod/ })).findByText("Degraded");
    expect(broker.calls).toEqual(expect.arrayContaining(["p overview", "p queues", "p nodes"]));
    expect(table().getAllByRole("row").map((row) => row.getAttribute("data-slot") ?? "header")).toEqual([
      "header",
      "environment-row",
      "cluster-row",
      "environment-row",
      "cluster-row",
      "environment-row",
      "cluster-row",
    ]);
    const prodCells = within(rowOf("prod")).getAllByRole("cell").map((cell) => cell.textContent);
    expect(prodCells).toEqual(["PRprod", "Degraded", "rabbit@prod-1", "3.10.8", "", "2.5/s", "1/s", "12.5k", "40", "5", "2", ""]);
    expect(within(rowOf("prod")).getByRole("img", { name: "prod queue depth, last 5 minutes" }).querySelector("polyline")).toHaveAttribute(
      "points",
      "0.0,12.7 50.0,7.3 100.0,2.0",
    );
    await within(rowOf("stage")).findByText("Unreachable");

    // A profile that failed to connect offers Connect, and its error is the row's tooltip.
    expect(rowOf("dev")).toHaveAttribute("title", "api error: 401 Unauthorized");
    await userEvent.click(within(rowOf("dev")).getByRole("button", { name: "Connect" }));
    expect(connect).toHaveBeenCalledWith("d");
    expect(useTabsStore.getState().tabs).toEqual([]);

    const tiles = [...document.querySelectorAll("[data-slot=tile-row] > *")].map((tile) => tile.textContent);
    expect(tiles).toEqual([
      "Clusters32 connected, 1 degraded, 1 down",
      "Publish, all clusters2.5/sdeliver 1/s",
      "Ready12.5kacross 12 queues",
      "Dead-lettered7in 1 DLQs",
      "Connections58 consumers",
    ]);
    const inspector = within(screen.getByRole("complementary", { name: "Problems" }));
    expect(inspector.getByText("3 across 2 clusters")).toBeInTheDocument();
    expect(inspector.getAllByRole("listitem").map((item) => item.textContent?.split("·")[0])).toEqual([
      "Memory alarmprod ",
      "Cluster unreachablestage ",
      "Dead letters waitingprod ",
    ]);
    expect(inspector.getByText("Sorted by severity, production first")).toBeInTheDocument();
    expect(screen.getByRole("region", { name: "Throughput, all reachable clusters" })).toBeInTheDocument();

    await userEvent.click(rowOf("prod"));
    expect(useTabsStore.getState().tabs[0]).toMatchObject({ kind: "overview", connection: { id: "p" } });
  });
});
