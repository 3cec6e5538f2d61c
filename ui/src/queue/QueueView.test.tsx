import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore, type UiSession } from "../data/connectionsStore";
import { dropLive, invalidateLive } from "../data/liveCache";
import { useDialogStore } from "../shell/dialogs/dialogStore";
import type { Tab } from "../shell/tabs/tab";
import { useTabsStore } from "../shell/tabs/tabsStore";
import { fakeBroker, profile, refuse } from "../test/fakeBroker";
import { stubResizeObserver } from "../test/resizeObserver";
import { clearQueueEvents } from "./queueEvents";
import type { QueueObject } from "./queueObject";
import QueueView from "./QueueView";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));


function queueTab(name: string, view: string | null = null, vhost = "/"): Tab {
  return { id: `queue-${name}`, kind: "queue", connection: { id: "c1", name: "Prod", summary: "" }, vhost, name, section: null, view, focus: null };
}

function connect({ amqp = true, readOnly = false } = {}) {
  useConnectionsStore.setState({
    profiles: [profile("c1", { readOnly })],
    profilesLoaded: true,
    sessions: { c1: { connectionId: "c1", sessionId: "s-c1", amqp } as UiSession },
  });
}

/** A broker holding these queues by name; any other path is refused as the API would. */
function broker(queues: Record<string, QueueObject>) {
  return fakeBroker(({ method, path }) => {
    const match = /^queues\/%2F\/([^/?]+)(\?|\/bindings|$)/.exec(path);
    const queue = match ? queues[decodeURIComponent(match[1])] : undefined;
    if (method === "GET" && queue && match![2] === "/bindings") return [];
    if (method === "GET" && queue) return queue;
    if (method === "GET" && match) refuse("Object Not Found");
    return null;
  });
}

const running = (change: QueueObject): QueueObject => ({ state: "running", vhost: "/", type: "classic", consumers: 1, messages_ready: 0, messages: 0, ...change });

beforeEach(() => {
  vi.clearAllMocks();
  clearQueueEvents();
  stubResizeObserver();
  Element.prototype.scrollIntoView ??= () => {};
});

afterEach(() => {
  dropLive("");
  useDialogStore.setState({ open: null });
  useConnectionsStore.setState({ profiles: [], sessions: {} });
});

/** The native commands the page called, other than the management API's. */
const nativeCalls = (command: string) =>
  vi.mocked(window.__velmora__!.invoke).mock.calls.filter(([name]) => name === command).map(([, args]) => args);

const viewOf = () => document.querySelector("[data-slot=queue-view]")?.getAttribute("data-view");

describe("QueueView", () => {
  it.each([
    ["billing.dlq", "messages"],
    ["billing", "overview"],
  ])("a tab on %s without a view opens on %s", async (name, view) => {
    broker({ [name]: running({ name }) });
    connect();
    render(<QueueView tab={queueTab(name)} shown active />);
    await waitFor(() => expect(viewOf()).toBe(view));
    expect(within(screen.getByRole("group", { name: "View" })).getByRole("button", { pressed: true })).toHaveTextContent(view === "messages" ? "Messages" : "Overview");
  });

  it("asks for the queue with its last ten minutes of history", async () => {
    const side = broker({ billing: running({ name: "billing" }) });
    connect();
    render(<QueueView tab={queueTab("billing")} shown active />);
    await waitFor(() => expect(viewOf()).toBe("overview"));
    expect(side.calls[0].path).toBe("queues/%2F/billing?lengths_age=600&lengths_incr=10&msg_rates_age=600&msg_rates_incr=10&data_rates_age=600&data_rates_incr=10");
  });

  it("says a queue that is gone no longer exists", async () => {
    broker({});
    connect();
    render(<QueueView tab={queueTab("gone", null, "/")} shown active />);
    expect(await screen.findByText("Queue not found")).toBeInTheDocument();
    expect(screen.getByText("gone no longer exists in vhost /.")).toBeInTheDocument();
  });

  it("has no queue without a name", () => {
    render(<QueueView tab={{ ...queueTab(""), name: null }} shown active />);
    expect(screen.getByText("No queue")).toBeInTheDocument();
  });

  it("stores the view chosen in the switch and opens the consumers view from its tile", async () => {
    broker({ billing: running({ name: "billing" }) });
    connect();
    const tab = queueTab("billing");
    const setView = vi.spyOn(useTabsStore.getState(), "setView");
    render(<QueueView tab={tab} shown active />);
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Bindings" }));
    expect(setView).toHaveBeenLastCalledWith(tab.id, "bindings");
    await user.click(screen.getByText("Consumers", { selector: "span" }).closest("button")!);
    expect(setView).toHaveBeenLastCalledWith(tab.id, "consumers");
  });

  it("disables every write on a read-only connection and still shows tiles and banners", async () => {
    broker({ "orders.dlq": running({ name: "orders.dlq", consumers: 0, messages_ready: 4, messages: 4 }) });
    connect({ readOnly: true });
    render(<QueueView tab={queueTab("orders.dlq", "overview")} shown active />);
    const banner = await screen.findByText("4 dead-lettered messages.");
    expect(banner.closest("[data-slot=banner]")).toHaveTextContent("Peek them to see where they died and why, then replay or move them.");
    for (const name of ["Move", "Purge", "Delete", "Replay all…"]) {
      const button = screen.getByRole("button", { name });
      expect(button).toBeDisabled();
      expect(button).toHaveAttribute("title", "This connection is read-only");
    }
    expect(screen.getByText("Ready").closest("[data-slot=tile-row]")).toHaveTextContent("Ready4waiting for delivery");
  });

  it("opens the queue dialogs with the queue, Delete with the tab to close", async () => {
    broker({ billing: running({ name: "billing", messages_ready: 2, messages: 2 }) });
    connect();
    const tab = queueTab("billing");
    render(<QueueView tab={tab} shown active />);
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Purge" }));
    expect(useDialogStore.getState().open).toEqual({ kind: "purge-queue", context: { connectionId: "c1", vhost: "/", name: "billing" } });
    await user.click(screen.getByRole("button", { name: "Move" }));
    expect(useDialogStore.getState().open).toEqual({ kind: "move-messages", context: { connectionId: "c1", vhost: "/", name: "billing" } });
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(useDialogStore.getState().open).toEqual({ kind: "delete-queue", context: { connectionId: "c1", vhost: "/", name: "billing", data: { tabId: tab.id } } });
  });

  it("disables Move and Purge on an empty queue", async () => {
    broker({ billing: running({ name: "billing" }) });
    connect();
    render(<QueueView tab={queueTab("billing")} shown active />);
    for (const name of ["Move", "Purge"]) expect(await screen.findByRole("button", { name })).toHaveAttribute("title", "The queue is empty");
    expect(screen.getByRole("button", { name: "Delete" })).toBeEnabled();
  });

  it("replays all dead letters from the banner", async () => {
    broker({ "orders.dlq": running({ name: "orders.dlq", consumers: 0, messages_ready: 4 }) });
    connect();
    render(<QueueView tab={queueTab("orders.dlq", "bindings")} shown active />);
    await userEvent.setup().click(await screen.findByRole("button", { name: "Replay all…" }));
    expect(useDialogStore.getState().open).toEqual({ kind: "move-messages", context: { connectionId: "c1", vhost: "/", name: "orders.dlq", data: { target: "origin" } } });
  });

  it("records a change of consumers after the first poll in the recent events", async () => {
    const queues: Record<string, QueueObject> = { billing: running({ name: "billing", consumers: 0 }) };
    broker(queues);
    connect();
    render(<QueueView tab={queueTab("billing")} shown active />);
    expect(await screen.findByText("No changes seen since this queue was opened.")).toBeInTheDocument();
    queues.billing = running({ name: "billing", consumers: 2 });
    await act(async () => invalidateLive("c1:queue:/:billing"));
    expect(await screen.findByText("consumers 0 → 2")).toBeInTheDocument();
  });

  it("never reads a stream on a connection without AMQP, and shows the API's first offset", async () => {
    const side = broker({ events: running({ name: "events", type: "stream", messages: 10, first_offset: 5 }) });
    connect({ amqp: false });
    render(<QueueView tab={queueTab("events")} shown active />);
    const tile = (await screen.findByText("First offset")).closest("div")!;
    expect(tile).toHaveTextContent("First offset5oldest kept");
    expect(side.calls.every((call) => call.method === "GET")).toBe(true);
    expect(nativeCalls("read_stream")).toEqual([]);
    expect(screen.queryByRole("button", { name: "Move" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Purge" })).toBeNull();
  });

  it("reads a stream's first offset over AMQP when the API doesn't give one", async () => {
    broker({ events: running({ name: "events", type: "stream", messages: 10 }) });
    const invoke = vi.mocked(window.__velmora__!.invoke);
    const answerManagement = invoke.getMockImplementation()!;
    invoke.mockImplementation(async (command, args) =>
      command === "read_stream" ? [{ offset: 40, payload: "", payload_encoding: "string", properties: {} }] : answerManagement(command, args),
    );
    connect();
    render(<QueueView tab={queueTab("events")} shown active />);
    await waitFor(() => expect((screen.getByText("First offset").closest("div") as HTMLElement).textContent).toBe("First offset40oldest kept"));
    expect(screen.getByText("Last offset").closest("div")).toHaveTextContent("Last offset49last written");
    expect(nativeCalls("read_stream")).toEqual([
      { sessionId: "s-c1", executionId: expect.any(String), vhost: "/", queue: "events", offset: { kind: "first" }, count: 1, truncate: 16 },
    ]);
  });
});
