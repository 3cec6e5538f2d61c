import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore } from "../data/connectionsStore";
import { dropLive, useLive } from "../data/liveCache";
import { useConfirmStore } from "../shell/dialogs/confirmStore";
import { useDialogStore } from "../shell/dialogs/dialogStore";
import { connectProfiles, fakeBroker, profile, refuse } from "../test/fakeBroker";
import { stubResizeObserver } from "../test/resizeObserver";
import BindingsPanel from "./BindingsPanel";
import ConsumersPanel from "./ConsumersPanel";
import OverviewPanel from "./OverviewPanel";
import type { QueueObject } from "./queueObject";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));


beforeEach(() => {
  vi.clearAllMocks();
  stubResizeObserver();
  Element.prototype.scrollIntoView ??= () => {};
});

afterEach(() => {
  dropLive("");
  useConfirmStore.setState({ pending: null });
  useDialogStore.setState({ open: null });
  useConnectionsStore.setState({ profiles: [], sessions: {} });
});

describe("OverviewPanel", () => {
  it("shows a classic queue's node and no leader", () => {
    render(<OverviewPanel queue={{ name: "billing", vhost: "/", type: "classic", node: "rabbit@host-1", durable: true }} events={[]} />);
    const panel = screen.getByRole("complementary", { name: "Queue" });
    expect(within(panel).getByText("host-1")).toBeInTheDocument();
    expect(within(panel).queryByText("leader")).toBeNull();
    expect(within(panel).getByText("durable")).toHaveAttribute("title", "Survives a broker restart");
    expect(screen.getByText("No changes seen since this queue was opened.")).toBeInTheDocument();
  });

  it("shows a quorum queue's leader and members by short name, its policies and events", () => {
    const queue: QueueObject = {
      name: "billing",
      vhost: "/",
      type: "quorum",
      leader: "rabbit@b",
      members: ["rabbit@a", "rabbit@b"],
      policy: "ha",
      effective_policy_definition: { "delivery-limit": 3 },
    };
    render(<OverviewPanel queue={queue} events={[{ at: Date.now(), text: "leader moved to b" }]} />);
    const panel = screen.getByRole("complementary", { name: "Queue" });
    expect(within(panel).getByText("leader")).toBeInTheDocument();
    expect(within(panel).getByText("members")).toBeInTheDocument();
    expect(within(panel).queryByText("node")).toBeNull();
    expect(within(panel).getByText("ha")).toBeInTheDocument();
    expect(within(panel).getByText("delivery-limit")).toBeInTheDocument();
    expect(screen.getByRole("list", { name: "Recent events" })).toHaveTextContent("leader moved to b");
    expect(screen.getByRole("img", { name: /^Queued messages, last 10 minutes: Ready no data/ })).toBeInTheDocument();
  });

  it("copies the queue name", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    render(<OverviewPanel queue={{ name: "billing", vhost: "/" }} events={[]} />);
    // The user-event library puts a clipboard of its own in place; a plain click keeps the stub.
    fireEvent.click(screen.getByRole("button", { name: "Copy name" }));
    await waitFor(() => expect(writeText).toHaveBeenCalled());
    expect(writeText).toHaveBeenCalledWith("billing");
    expect(toast.success).toHaveBeenCalledWith("Copied", { description: "billing" });
  });
});

describe("ConsumersPanel", () => {
  const consumers: QueueObject = {
    consumer_utilisation: 0.5,
    consumer_details: [
      { consumer_tag: "ctag-1", channel_details: { name: "10.0.0.1:5555 -> 10.0.0.2:5672 (1)", connection_name: "10.0.0.1:5555 -> 10.0.0.2:5672", peer_host: "10.0.0.1", peer_port: 5555, user: "app" }, ack_required: false, prefetch_count: 0, exclusive: false, active: true },
      { consumer_tag: "ctag-2", channel_details: { name: "other (2)" }, ack_required: true, prefetch_count: 10, active: false },
    ],
  };

  it("lists the consumers with their prefetch, ack mode and status, the inactive one muted", () => {
    render(<ConsumersPanel connectionId="c1" queue={consumers} deadLetterMode={false} />);
    expect(screen.getByText("consumers").parentElement).toHaveTextContent("2 consumers · 50% utilisation");
    const grid = screen.getByRole("grid", { name: "Consumers" });
    const first = within(grid).getByText("ctag-1").closest("tr")!;
    expect(first).toHaveTextContent("∞");
    expect(first).toHaveTextContent("auto");
    expect(first).toHaveTextContent("10.0.0.1:5555");
    const second = within(grid).getByText("ctag-2").closest("tr")!;
    expect(second).toHaveTextContent("manual");
    expect(second).toHaveTextContent("waiting");
    expect(second.className).toContain("text-fg-3");
    expect(first.className).not.toContain("text-fg-3");
  });

  it.each([
    [true, "Dead letter queues usually have none. Inspect the messages, fix the consumer, then replay."],
    [false, "Messages pile up until a client calls basic.consume on this queue."],
  ])("explains no consumers in dead-letter mode %s", (deadLetters, text) => {
    render(<ConsumersPanel connectionId="c1" queue={{}} deadLetterMode={deadLetters} />);
    expect(screen.getByText("No consumers")).toBeInTheDocument();
    expect(screen.getByText(text)).toBeInTheDocument();
  });
});

describe("BindingsPanel", () => {
  const bindings = [
    { source: "", destination: "q", destination_type: "queue", routing_key: "q", arguments: {}, properties_key: "q" },
    { source: "shop", destination: "q", destination_type: "queue", routing_key: "a b+c/d~e%f", arguments: { x: 1 }, properties_key: "a%20b%2Bc%2Fd~e%25f" },
  ];

  function bindingsBroker() {
    return fakeBroker(({ method, path }) => {
      if (method === "GET" && path === "queues/%2F/q/bindings") return bindings;
      if (method === "DELETE") return null;
      return refuse("unexpected");
    });
  }

  it("shows the default binding as implicit and unbinds another with its properties key as listed", async () => {
    const side = bindingsBroker();
    connectProfiles(profile("c1", { typedConfirmation: true }));
    const exchangeViews = vi.fn();
    function Watcher() {
      useLive("c1:exchange:/:shop", async () => exchangeViews(), { interval: 0 });
      return null;
    }
    render(
      <>
        <BindingsPanel connectionId="c1" vhost="/" name="q" shown />
        <Watcher />
      </>,
    );
    const grid = await screen.findByRole("grid", { name: "Bindings" });
    const implicit = within(grid).getByText("implicit");
    expect(implicit).toHaveAttribute("title", "Every queue is bound to the default exchange by its name; it can't be removed");
    expect(within(implicit.closest("tr")!).queryByRole("button", { name: "Unbind" })).toBeNull();
    await waitFor(() => expect(exchangeViews).toHaveBeenCalledTimes(1));

    await userEvent.setup().click(within(grid).getByRole("button", { name: "Unbind" }));
    expect(useConfirmStore.getState().pending?.request).toMatchObject({
      title: "Remove this binding?",
      message: 'shop stops routing "a b+c/d~e%f" to q. Messages already in the queue stay.',
      confirmLabel: "Unbind",
      danger: true,
    });
    await act(async () => useConfirmStore.getState().answer(true));
    await waitFor(() => expect(side.writes()).toEqual([{ method: "DELETE", path: "bindings/%2F/e/shop/q/q/a%2520b%252Bc%252Fd~e%2525f", body: null }]));
    expect(toast.success).toHaveBeenCalledWith("Binding removed", { description: "shop → q" });
    await waitFor(() => expect(exchangeViews).toHaveBeenCalledTimes(2));
  });

  it("says when the unbind failed", async () => {
    fakeBroker(({ method }) => (method === "GET" ? bindings : refuse("Object Not Found")));
    connectProfiles(profile("c1"));
    render(<BindingsPanel connectionId="c1" vhost="/" name="q" shown />);
    await userEvent.setup().click(await screen.findByRole("button", { name: "Unbind" }));
    await act(async () => useConfirmStore.getState().answer(true));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Unbind failed", { description: "Object Not Found" }));
  });

  it("can't unbind or add a binding on a read-only connection", async () => {
    bindingsBroker();
    connectProfiles(profile("c1", { readOnly: true }));
    render(<BindingsPanel connectionId="c1" vhost="/" name="q" shown />);
    const unbind = await screen.findByRole("button", { name: "Unbind" });
    expect(unbind).toBeDisabled();
    expect(screen.getByRole("button", { name: "Add binding" })).toHaveAttribute("title", "This connection is read-only");
  });

  it("opens the binding dialog for the queue", async () => {
    bindingsBroker();
    connectProfiles(profile("c1"));
    render(<BindingsPanel connectionId="c1" vhost="/" name="q" shown />);
    await userEvent.setup().click(await screen.findByRole("button", { name: "Add binding" }));
    expect(useDialogStore.getState().open).toEqual({
      kind: "create-binding",
      context: { connectionId: "c1", vhost: "/", name: "q", data: { destination: "q", destinationType: "queue" } },
    });
  });

  it("shows no bindings", async () => {
    fakeBroker(() => []);
    connectProfiles(profile("c1"));
    render(<BindingsPanel connectionId="c1" vhost="/" name="q" shown />);
    expect(await screen.findByText("No bindings")).toBeInTheDocument();
  });
});
