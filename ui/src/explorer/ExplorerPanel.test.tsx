import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive } from "../data/liveCache";
import { useConnectionsStore } from "../data/connectionsStore";
import { openTab } from "../shell/tabs/openTab";
import { useTabsStore } from "../shell/tabs/tabsStore";
import { useUiStore } from "../shell/uiStore";
import { profileFixture, sessionFixture, setConnections } from "../test/connectionFixtures";
import { explorerStore } from "./explorerStore";
import { ExplorerPanel } from "./ExplorerPanel";

const broker = vi.hoisted(() => ({
  calls: [] as string[],
  answer: null as unknown as (cid: string, path: string) => unknown,
}));

vi.mock("../data/brokerApi", () => ({
  brokerApi: (cid: string) => ({
    get: async (path: string) => {
      broker.calls.push(`${cid} ${path}`);
      return broker.answer(cid, path);
    },
  }),
}));

const queueItems = (count: number) => Array.from({ length: count }, (_, i) => ({ name: `q-${String(i).padStart(4, "0")}`, vhost: "/", type: "classic", messages_ready: i, consumers: 1 }));

type QueueItem = { name: string; vhost?: string; type: string; messages_ready: number; consumers: number };

/** A broker with one vhost "/" holding `queues`, and only the amq. and default exchanges. */
function standardBroker({ queues = queueItems(3) as QueueItem[], filtered = queues.length }: { queues?: QueueItem[]; filtered?: number } = {}) {
  return (_cid: string, path: string): unknown => {
    if (path.startsWith("vhosts?columns=name,messages") || path.startsWith("vhosts?columns=name%2Cmessages")) return [{ name: "/", messages: 1234 }];
    if (path.startsWith("vhosts")) return [{ name: "/" }];
    if (path.startsWith("overview")) return { object_totals: { connections: 7, channels: 9 } };
    if (path.startsWith("nodes")) return [{ name: "rabbit@a", running: true }];
    if (path.startsWith("queues/%2F")) return { items: queues, filtered_count: filtered, item_count: queues.length, page: 1, page_size: 500 };
    if (path.startsWith("exchanges/%2F")) return { items: [{ name: "", type: "direct" }, { name: "amq.topic", type: "topic" }], filtered_count: 2 };
    if (path.startsWith("queues?")) return { items: queues.filter((q) => q.name.includes(new URLSearchParams(path.split("?")[1]).get("name") ?? "")) };
    if (path.startsWith("exchanges?")) return { items: [] };
    throw new Error(`unexpected ${path}`);
  };
}

const prod = profileFixture("p", { name: "billing-prod", environment: "production" });
const stage = profileFixture("s", { name: "billing-stage", environment: "staging", readOnly: true });

const tree = () => within(screen.getByRole("tree", { name: "Clusters" }));
const row = (name: string | RegExp) => tree().getByRole("treeitem", { name });
/** A row's name: its label alone. */
const nameOf = (item: HTMLElement) => document.getElementById(item.getAttribute("aria-labelledby") ?? "")?.textContent;

function renderPanel() {
  return render(<ExplorerPanel />);
}

const tabsAtStart = useTabsStore.getState();
// jsdom lays nothing out and has no scrolling into view.
Element.prototype.scrollIntoView = () => {};

beforeEach(() => {
  broker.calls = [];
  broker.answer = standardBroker();
  localStorage.clear();
  explorerStore.setState({ open: {} });
  useTabsStore.setState(tabsAtStart, true);
  useUiStore.setState({ sidePanel: "explorer", connectionDialog: null });
  setConnections([prod, stage], [], { refreshProfiles: vi.fn().mockResolvedValue(undefined), loadSecretBackendInfo: vi.fn().mockResolvedValue(undefined) });
});
afterEach(() => {
  dropLive("p:");
  dropLive("s:");
});

describe("the tree", () => {
  it("starts with every environment folder open and every connection closed, under All clusters", () => {
    renderPanel();
    const rows = tree().getAllByRole("treeitem");
    expect(rows.map((item) => [item.getAttribute("aria-level"), item.getAttribute("aria-expanded"), nameOf(item), item.textContent])).toEqual([
      ["1", null, "All clusters", "All clusters2"],
      ["1", "true", "Production", "Production1"],
      ["2", null, "billing-prod", "BPbilling-prod"],
      ["1", "true", "Staging", "Staging1"],
      ["2", null, "billing-stage", "BSbilling-stageRead-only: nothing that changes the broker is offered"],
    ]);
    expect(row("All clusters")).toHaveAttribute("title", "Global overview: health and problems of every connected cluster");
    expect(row("billing-prod")).toHaveAttribute("title", "billing-prod\nhttp://p:15672\nDouble-click or Enter to connect");
    expect(within(row("billing-stage")).getByRole("img", { name: "Read-only" })).toBeInTheDocument();
    expect(useConnectionsStore.getState().refreshProfiles).toHaveBeenCalled();
  });

  it("invites a first connection when the list is empty", async () => {
    setConnections([], []);
    useConnectionsStore.setState({ refreshProfiles: vi.fn(), loadSecretBackendInfo: vi.fn() });
    renderPanel();
    expect(screen.getByText("No connections yet. Add one with its management API URL to browse its queues.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "New connection" }));
    expect(useUiStore.getState().connectionDialog).toEqual({ mode: "new" });
  });

  it("shows the secret backend's warning and the store's error in strips", () => {
    useConnectionsStore.setState({ secretBackend: { backend: "encrypted_file", warning: "No keyring: secrets go to a file." }, error: "profile list failed" });
    renderPanel();
    expect(screen.getAllByRole("alert").map((alert) => alert.textContent)).toEqual(["No keyring: secrets go to a file.", "profile list failed"]);
  });

  it("connects on Enter and on double-click, expands a connection that becomes connected, and removes its subtree on disconnect", async () => {
    const connect = vi.fn().mockResolvedValue(undefined);
    useConnectionsStore.setState({ connect });
    renderPanel();
    fireEvent.keyDown(row("billing-prod"), { key: "Enter" });
    fireEvent.doubleClick(row("billing-prod"));
    expect(connect.mock.calls).toEqual([["p"], ["p"]]);

    act(() => useConnectionsStore.setState({ sessions: { p: sessionFixture("p") } }));
    expect(row("billing-prod")).toHaveAttribute("aria-expanded", "true");
    expect(await tree().findByRole("treeitem", { name: "/" })).toBeInTheDocument();
    expect(within(row("billing-prod")).getByRole("img", { name: "Connected · RabbitMQ 3.10.8" })).toBeInTheDocument();
    expect(row("Runtime")).toHaveTextContent("7 conns");
    expect(row("/")).toHaveTextContent("1,234");
    expect(broker.calls).toEqual(expect.arrayContaining(["p vhosts?columns=name%2Cmessages", "p overview?columns=object_totals"]));

    act(() => useConnectionsStore.setState({ sessions: {} }));
    expect(tree().queryByRole("treeitem", { name: "Overview" })).not.toBeInTheDocument();
    expect(row("billing-prod")).not.toHaveAttribute("aria-expanded");
  });

  it("fetches nothing while another side panel is shown", async () => {
    useUiStore.setState({ sidePanel: "problems" });
    setConnections([prod], ["p"], { refreshProfiles: vi.fn(), loadSecretBackendInfo: vi.fn() });
    explorerStore.setState({ open: { "c:p": true } });
    renderPanel();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(broker.calls).toEqual([]);
    act(() => useUiStore.setState({ sidePanel: "explorer" }));
    await waitFor(() => expect(broker.calls.length).toBeGreaterThan(0));
  });

  it("shows a failed connect's short label, the whole text on hover and a retry", async () => {
    const connect = vi.fn().mockResolvedValue(undefined);
    useConnectionsStore.setState({ connect, connectErrors: { p: "api error: 401 Unauthorized: not authorized" } });
    renderPanel();
    const label = within(row("billing-prod")).getByText("Auth failed");
    expect(label).toHaveAttribute("title", "api error: 401 Unauthorized: not authorized");
    await userEvent.click(within(row("billing-prod")).getByRole("button", { name: "Retry connecting to billing-prod" }));
    expect(connect).toHaveBeenCalledWith("p");
  });

  it("marks a connection whose nodes have problems", async () => {
    broker.answer = (cid, path) => (path.startsWith("nodes") ? [{ name: "rabbit@a", running: false }] : standardBroker()(cid, path));
    setConnections([prod], ["p"], { refreshProfiles: vi.fn(), loadSecretBackendInfo: vi.fn() });
    renderPanel();
    const mark = await within(row("billing-prod")).findByRole("img", { name: "1 problems" });
    expect(mark.querySelector("title")?.textContent).toBe("Node down: rabbit@a");
  });
});

describe("groups", () => {
  async function openVhost() {
    setConnections([prod], ["p"], { refreshProfiles: vi.fn(), loadSecretBackendInfo: vi.fn() });
    explorerStore.setState({ open: { "c:p": true, "v:p:/": true } });
    renderPanel();
    await tree().findByRole("treeitem", { name: "Queues" });
  }

  it("opens a group with its chevron without opening a tab, and its row opens the list tab too", async () => {
    await openVhost();
    fireEvent.click(row("Queues").querySelector("[data-slot=tree-chevron]")!);
    expect(await tree().findByRole("treeitem", { name: "q-0001" })).toBeInTheDocument();
    expect(useTabsStore.getState().tabs).toEqual([]);
    expect(row("Queues")).toHaveTextContent("3");
    fireEvent.click(row("Streams"));
    expect(useTabsStore.getState().tabs[0]).toMatchObject({ kind: "streams", vhost: "/" });
    expect(row("Streams")).toHaveAttribute("aria-expanded", "true");
    expect(row("Streams")).toHaveAttribute("aria-selected", "true");
    expect(tree().getByText("None")).toBeInTheDocument();
  });

  it("shows 500+ and the note for a virtual host with 1,200 queues, windowing the rows", async () => {
    broker.answer = standardBroker({ queues: queueItems(500), filtered: 1200 });
    await openVhost();
    fireEvent.keyDown(row("Queues"), { key: "ArrowRight" });
    expect(await tree().findByText("First 500 of 1,200; open the list for all")).toBeInTheDocument();
    expect(row("Queues")).toHaveTextContent("500+");
    const rendered = tree().getAllByRole("treeitem").filter((item) => item.dataset.slot === "queue-row");
    expect(rendered.length).toBeGreaterThan(10);
    expect(rendered.length).toBeLessThan(100);
    fireEvent.keyDown(row("Streams"), { key: "ArrowRight" });
    expect(await tree().findByText("Streams among the first 500 queues; open the list for all")).toBeInTheDocument();
  });

  it("shows None for exchanges that are all amq. or the default", async () => {
    await openVhost();
    fireEvent.keyDown(row("Exchanges"), { key: "ArrowRight" });
    expect(await tree().findByText("None")).toBeInTheDocument();
    expect(row("Exchanges")).toHaveTextContent("0");
  });

  it("shows a group's error while nothing is loaded", async () => {
    broker.answer = (cid, path) => {
      if (path.startsWith("queues/")) throw new Error("403 Forbidden");
      return standardBroker()(cid, path);
    };
    await openVhost();
    fireEvent.keyDown(row("Queues"), { key: "ArrowRight" });
    expect((await tree().findByText("403 Forbidden")).closest("[data-slot=tree-note]")).toHaveClass("text-danger");
  });

  it("colours a queue's count by its problem and says where to look", async () => {
    broker.answer = standardBroker({ queues: [{ name: "stuck", type: "classic", messages_ready: 5000, consumers: 0 }] });
    await openVhost();
    fireEvent.keyDown(row("Queues"), { key: "ArrowRight" });
    const count = within(await tree().findByRole("treeitem", { name: "stuck" })).getByText("5,000");
    expect(count).toHaveClass("text-danger");
    expect(count).toHaveAttribute("title", "See the Problems panel");
    expect(row("stuck")).toHaveAttribute("title", "stuck\nclassic · 5000 messages · 0 consumers");
  });

  it("reveals a queue tab opened elsewhere: opens its path and selects its row", async () => {
    setConnections([prod], ["p"], { refreshProfiles: vi.fn(), loadSecretBackendInfo: vi.fn() });
    explorerStore.setState({ open: { "f:production": false } });
    renderPanel();
    act(() => void openTab("p", { kind: "queue", vhost: "/", name: "q-0002" }));
    expect(await tree().findByRole("treeitem", { name: "q-0002" })).toHaveAttribute("aria-selected", "true");
    expect(row("Production")).toHaveAttribute("aria-expanded", "true");
    expect(row("Streams")).toHaveAttribute("aria-expanded", "true");
  });
});

describe("search mode", () => {
  it("shows matching views and objects per profile, and opens the first row below the profiles on Enter", async () => {
    setConnections([prod, stage], ["p"], { refreshProfiles: vi.fn(), loadSecretBackendInfo: vi.fn() });
    renderPanel();
    const box = screen.getByRole("searchbox", { name: "Search queues, exchanges, vhosts and connections" });
    await userEvent.type(box, "q-000");
    expect(await tree().findByRole("treeitem", { name: "q-0001" })).toBeInTheDocument();
    expect(tree().getAllByRole("treeitem").map(nameOf)).toEqual(["Production", "billing-prod", "/", "q-0000", "q-0001", "q-0002"]);
    expect(within(row("q-0001")).getByText("q-000").tagName).toBe("MARK");
    await userEvent.type(box, "{Enter}");
    // The vhost row comes first: its queue list opens.
    expect(useTabsStore.getState().tabs[0]).toMatchObject({ kind: "queues", vhost: "/" });
    await userEvent.type(box, "{Escape}");
    expect(box).toHaveValue("");
    expect(row("All clusters")).toBeInTheDocument();
  });

  it("shows a disconnected profile whose name matches, and connects it", async () => {
    const connect = vi.fn().mockResolvedValue(undefined);
    useConnectionsStore.setState({ connect });
    renderPanel();
    await userEvent.type(screen.getByRole("searchbox"), "stage");
    await userEvent.click(row("billing-stage"));
    expect(connect).toHaveBeenCalledWith("s");
  });

  it("keeps a failed search apart from no match", async () => {
    setConnections([prod, stage], ["p", "s"], { refreshProfiles: vi.fn(), loadSecretBackendInfo: vi.fn() });
    broker.answer = (cid, path) => {
      if (cid === "s") throw new Error("401 Unauthorized");
      return standardBroker()(cid, path);
    };
    renderPanel();
    await userEvent.type(screen.getByRole("searchbox"), "zz-none");
    expect(await screen.findByText("Couldn't search billing-stage: 401 Unauthorized")).toBeInTheDocument();
    expect(screen.queryByText(/Nothing matches/)).not.toBeInTheDocument();
  });

  it("says nothing matches once every connection answered, quoting the query as text", async () => {
    setConnections([prod], ["p"], { refreshProfiles: vi.fn(), loadSecretBackendInfo: vi.fn() });
    // The search answers only once the test has seen it running, however slowly the keys were typed.
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const answer = broker.answer;
    broker.answer = (cid, path) => (path.startsWith("queues?") || path.startsWith("exchanges?") ? held.then(() => answer(cid, path)) : answer(cid, path));
    renderPanel();
    await userEvent.type(screen.getByRole("searchbox"), "<b>[[(x");
    expect(await screen.findByText("Searching connected clusters…")).toBeInTheDocument();
    release();
    expect(await screen.findByText("Nothing matches “<b>[(x”.")).toBeInTheDocument();
    expect(broker.calls.some((call) => call.includes("name=%3Cb%3E%5B(x&use_regex=false"))).toBe(true);
  });
});
