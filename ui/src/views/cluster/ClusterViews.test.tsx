import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { dropLive } from "../../data/liveCache";
import type { Tab } from "../../shell/tabs/tab";
import { useTabsStore } from "../../shell/tabs/tabsStore";
import { renderWithConfirm } from "../../test/adminTesting";
import { connectProfiles, fakeBroker, profile } from "../../test/fakeBroker";
import ClusterOverview from "./ClusterOverview";
import NodesView from "./NodesView";

const GiB = 1024 ** 3;

const tab = (kind: "overview" | "nodes", focus: unknown = null): Tab => ({
  id: `${kind}-tab`,
  kind,
  connection: { id: "c1", name: "Billing", summary: "" },
  vhost: null,
  name: null,
  section: null,
  view: null,
  focus,
});

const healthy = {
  name: "rabbit@alpha",
  type: "disc",
  running: true,
  mem_used: 1.5 * GiB,
  mem_limit: 4 * GiB,
  mem_alarm: false,
  disk_free: 40 * GiB,
  disk_free_limit: 1 * GiB,
  disk_free_alarm: false,
  fd_used: 40,
  fd_total: 1000,
  sockets_used: 3,
  sockets_total: 900,
  proc_used: 500,
  proc_total: 1048576,
  partitions: [],
  enabled_plugins: ["rabbitmq_management"],
  uptime: 90_000_000,
  processors: 8,
  run_queue: 0,
};
// The shared test broker is never put into an alarm: these are the records such nodes give.
const inAlarm = { ...healthy, name: "rabbit@bravo", mem_alarm: true, mem_used: 4.2 * GiB };
const partitioned = { ...healthy, name: "rabbit@charlie", partitions: ["rabbit@alpha"] };
const down = { name: "rabbit@delta", type: "disc", running: false };

const overview = {
  cluster_name: "billing-eu",
  rabbitmq_version: "3.10.8",
  erlang_version: "25.2",
  management_version: "3.10.8",
  node: "rabbit@alpha",
  queue_totals: { messages_ready: 1234, messages_unacknowledged: 5 },
  object_totals: { connections: 3, channels: 6, exchanges: 12, queues: 9, consumers: 2 },
  message_stats: {},
  listeners: [{ node: "rabbit@alpha", protocol: "amqp", port: 5672 }],
};

const dlq = (name: string, ready: number) => ({ name, vhost: "shop", type: "classic", messages: ready, messages_ready: ready, consumers: 0 });

function broker(nodes: unknown[], queues: unknown[] = []) {
  return fakeBroker(({ path }) => {
    if (path.startsWith("overview?")) return overview;
    if (path.startsWith("nodes?")) return nodes;
    if (path.startsWith("nodes/rabbit%40")) {
      return { memory: { code: 30 * 1024 * 1024, binary: 20 * 1024 * 1024, queue_procs: 1024, metrics: 0, total: { rss: 1 }, strategy: "rss" }, db_dir: "/var/lib/rabbitmq/mnesia" };
    }
    if (path.startsWith("queues?")) return { items: queues };
    return null;
  });
}

beforeEach(() => {
  connectProfiles(profile("c1"));
  useTabsStore.setState({ tabs: [], activeTabId: null });
});
afterEach(() => dropLive(""));

describe("ClusterOverview", () => {
  it("shows a banner for each critical node problem and one for the dead letters, naming three and ', ...'", async () => {
    broker([healthy, inAlarm, partitioned, down], [dlq("a.dlq", 4), dlq("b.dlq", 3), dlq("c.dlq", 2), dlq("d.dlq", 1), dlq("orders", 0)]);
    renderWithConfirm(<ClusterOverview tab={tab("overview")} shown active />);
    await screen.findByRole("grid", { name: "Nodes" });
    await waitFor(() => expect(screen.getAllByRole("alert")).toHaveLength(3));
    const banners = screen.getAllByRole("alert").map((banner) => banner.textContent);
    expect(banners).toEqual([
      "bravo · Memory alarm. Publishers are blocked on the whole cluster.Nodes",
      "charlie · Network partition. Cannot see rabbit@alpha.Nodes",
      "delta · Node down. Not running.Nodes",
    ]);
    expect(await screen.findByText("10 messages in 4 dead-letter queues.")).toBeInTheDocument();
    expect(document.querySelector("[data-slot=dead-letter-banner]")).toHaveTextContent("a.dlq, b.dlq, c.dlq, ...");

    const user = userEvent.setup({ delay: null });
    await user.click(within(screen.getAllByRole("alert")[2]).getByRole("button", { name: "Nodes" }));
    expect(useTabsStore.getState().tabs.map((entry) => [entry.kind, entry.focus])).toEqual([["nodes", "rabbit@delta"]]);
  });

  it("shows the figures, the cluster's facts and nothing to attend to on a healthy cluster", async () => {
    broker([healthy]);
    renderWithConfirm(<ClusterOverview tab={tab("overview")} shown active />);
    const inspector = await screen.findByRole("complementary", { name: "Cluster" });
    expect(within(inspector).getByText("RabbitMQ 3.10.8 · Erlang 25.2")).toBeInTheDocument();
    await waitFor(() => expect(within(inspector).getByText("1 / 1 up")).toBeInTheDocument());
    expect(within(inspector).getByText("Nothing needs attention.")).toBeInTheDocument();
    expect(within(inspector).getByText("5672 · alpha")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("1,234")).toBeInTheDocument();
    expect(screen.getByText("No queues yet.")).toBeInTheDocument();
  });
});

describe("NodesView", () => {
  it("selects the first unhealthy node and shows critical banners with full node names", async () => {
    broker([healthy, inAlarm]);
    renderWithConfirm(<NodesView tab={tab("nodes")} shown active />);
    const inspector = await screen.findByRole("complementary", { name: "Node" });
    expect(inspector.querySelector("header")).toHaveTextContent("rabbit@bravodisc node");
    expect(within(inspector).getByRole("list", { name: "Problems" })).toHaveTextContent("Memory alarm");
    expect(screen.getByRole("alert")).toHaveTextContent("rabbit@bravo · Memory alarm. Publishers are blocked on the whole cluster.");
    expect(document.querySelector("[data-slot=list-count]")).toHaveTextContent("2nodes2 running");
  });

  it("selects the focused node and shows its memory by category", async () => {
    broker([healthy, inAlarm]);
    renderWithConfirm(<NodesView tab={tab("nodes", "rabbit@alpha")} shown active />);
    const inspector = await screen.findByRole("complementary", { name: "Node" });
    await waitFor(() => expect(inspector.querySelector("header")).toHaveTextContent("rabbit@alpha"));
    expect(within(inspector).getByText("1.5 GiB of 4.0 GiB (38%)")).toBeInTheDocument();
    const memory = await within(inspector).findByRole("list", { name: "Memory by category" });
    await waitFor(() => expect(within(memory).getAllByRole("listitem").map((item) => item.textContent)).toEqual(["code30.0 MiB", "binary20.0 MiB", "queue procs1.0 KiB"]));
    expect(within(inspector).getByText("/var/lib/rabbitmq/mnesia")).toBeInTheDocument();
  });

  it("fetches no details of a node that is down", async () => {
    const fake = broker([down]);
    renderWithConfirm(<NodesView tab={tab("nodes")} shown active />);
    const inspector = await screen.findByRole("complementary", { name: "Node" });
    expect(within(inspector).getByText("down")).toBeInTheDocument();
    const grid = screen.getByRole("grid", { name: "Nodes" });
    expect(within(grid).getByText("down")).toBeInTheDocument();
    expect(fake.calls.some((call) => call.path.startsWith("nodes/"))).toBe(false);
  });
});
