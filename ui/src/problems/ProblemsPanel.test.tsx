import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../data/liveCache";
import { useTabsStore } from "../shell/tabs/tabsStore";
import { profileFixture, setConnections } from "../test/connectionFixtures";
import ProblemsPanel from "./ProblemsPanel";

const broker = vi.hoisted(() => ({ calls: [] as string[], answer: null as unknown as (cid: string, path: string) => unknown }));
vi.mock("../data/brokerApi", () => ({
  brokerApi: (cid: string) => ({
    get: async (path: string) => {
      broker.calls.push(`${cid} ${path}`);
      return broker.answer(cid, path);
    },
  }),
}));

const prod = profileFixture("p", { name: "prod", environment: "production", color: "#D6453D" });
const stage = profileFixture("s", { name: "stage", environment: "staging" });

/** Each cluster's queues; its nodes are healthy. */
function clusters(queues: Record<string, Record<string, unknown>[] | Error>) {
  return (cid: string, path: string) => {
    if (path.startsWith("nodes")) return [{ name: `rabbit@${cid}`, running: true }];
    const answer = queues[cid] ?? [];
    if (answer instanceof Error) throw answer;
    return { items: answer };
  };
}

const rows = () => screen.getAllByRole("listitem").map((item) => item.textContent);
const tabsAtStart = useTabsStore.getState();

beforeEach(() => {
  broker.calls = [];
  useTabsStore.setState(tabsAtStart, true);
});
afterEach(() => {
  dropLive("p:");
  dropLive("s:");
});

describe("ProblemsPanel", () => {
  it("asks for a connection when none is connected", () => {
    setConnections([prod], []);
    render(<ProblemsPanel />);
    expect(screen.getByText("Connect to a cluster to see what needs attention.")).toBeInTheDocument();
    expect(broker.calls).toEqual([]);
  });

  it("checks, then says nothing needs attention", async () => {
    setConnections([prod], ["p"]);
    broker.answer = clusters({});
    render(<ProblemsPanel />);
    expect(screen.getByText("Checking…")).toBeInTheDocument();
    expect(await screen.findByText("Nothing needs attention.")).toBeInTheDocument();
    expect(broker.calls).toEqual([
      "p queues?columns=name%2Cvhost%2Ctype%2Cstate%2Cmessages%2Cmessages_ready%2Cmessages_unacknowledged%2Cconsumers&page=1&page_size=500&sort=messages&sort_reverse=true",
      "p nodes?columns=name%2Crunning%2Cmem_used%2Cmem_limit%2Cmem_alarm%2Cdisk_free%2Cdisk_free_limit%2Cdisk_free_alarm%2Cfd_used%2Cfd_total%2Csockets_used%2Csockets_total%2Cpartitions",
    ]);
  });

  it("lists critical first and production first across clusters, with the footer", async () => {
    setConnections([stage, prod], ["p", "s"]);
    broker.answer = clusters({
      p: [{ vhost: "/", name: "orders", messages_ready: 1000 }, { vhost: "/", name: "audit", messages_ready: 100 }],
      s: [{ vhost: "b", name: "jobs", messages_ready: 5000 }],
    });
    render(<ProblemsPanel />);
    await screen.findByText("3 across 2 clusters. Critical first, production first.");
    expect(rows()).toEqual([
      "No consumersprod ·orders· 1,000 waiting · above 1,000",
      "No consumersstage ·jobs· 5,000 waiting · above 1,000",
      "No consumersprod ·audit· 100 waiting · above 100",
    ]);
    expect(screen.getByRole("heading", { name: "Problems" }).parentElement).toHaveTextContent("Problems3");
  });

  it("shows a cluster that answers nodes but fails queues as unreachable", async () => {
    setConnections([prod], ["p"]);
    broker.answer = clusters({ p: new Error("queues: 500 Internal Server Error") });
    render(<ProblemsPanel />);
    const [problem] = await screen.findAllByRole("listitem");
    expect(problem).toHaveTextContent("Cluster unreachableprod ·management API· queues: 500 Internal Server Error");
    expect(screen.getByText("1 across 1 cluster. Critical first, production first.")).toBeInTheDocument();
  });

  it("opens a problem's object, and refreshes every connected cluster", async () => {
    setConnections([prod], ["p"]);
    broker.answer = clusters({ p: [{ vhost: "v", name: "orders.dlq", messages_ready: 3 }] });
    render(<ProblemsPanel />);
    const row = await screen.findByRole("button", { name: /Dead letters waiting/ });
    expect(row).toHaveAttribute("title", "3 messages in v");
    await userEvent.click(row);
    expect(useTabsStore.getState().tabs[0]).toMatchObject({ kind: "queue", vhost: "v", name: "orders.dlq", view: "messages", connection: { id: "p" } });
    const before = broker.calls.length;
    await userEvent.click(screen.getByRole("button", { name: "Refresh problems" }));
    await waitFor(() => expect(broker.calls.length).toBe(before + 2));
    expect(within(screen.getByRole("list")).getAllByRole("listitem")).toHaveLength(1);
  });
});
