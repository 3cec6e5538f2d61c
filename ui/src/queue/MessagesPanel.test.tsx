import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore, type UiSession } from "../data/connectionsStore";
import { dropLive } from "../data/liveCache";
import type { MessageRecord } from "../data/messages";
import type { TransferInput, TransferResult } from "../data/transfers";
import { useConfirmStore } from "../shell/dialogs/confirmStore";
import { useDialogStore } from "../shell/dialogs/dialogStore";
import { profile } from "../test/fakeBroker";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { stubResizeObserver } from "../test/resizeObserver";
import MessagesPanel, { type MessagesPanelProps } from "./MessagesPanel";
import type { QueueObject } from "./queueObject";
import { deadLettered, record } from "./test/records";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));


const death = (queue = "orders", reason = "rejected") => ({ queue, reason, count: 1, exchange: "shop", "routing-keys": ["orders"], time: 1714989600 });

/** Two dead letters of orders and one plain message, each with its own fingerprint and id. */
function dlqRecords(): MessageRecord[] {
  return [
    deadLettered([death()], { fingerprint: "f1", properties: { message_id: "m1", headers: { "x-death": [death()], "x-first-death-queue": "orders", tenant: "eu" } } }),
    deadLettered([death()], { fingerprint: "f2", properties: { message_id: "m2", headers: { "x-death": [death()] } } }),
    record({ fingerprint: "f3", payload: '{"amount":{"value":250}}', properties: { message_id: "m3", headers: { kind: "plain" } } }),
  ];
}

interface Transfer {
  executionId: string;
  input: TransferInput;
  finish: (result: TransferResult) => void;
}

/** The native side: messages to fetch, transfers that wait for the test, and what was asked. */
function fakeSide(records: MessageRecord[] = dlqRecords()) {
  const native = fakeNativeBridge();
  const transfers: Transfer[] = [];
  const mgmt: { method: string; path: string; body: unknown }[] = [];
  native.listen.mockImplementation(() => () => {});
  native.invoke.mockImplementation(async (command, args) => {
    const given = (args ?? {}) as Record<string, unknown>;
    switch (command) {
      case "get_messages":
      case "read_stream":
        return structuredClone(records);
      case "transfer_messages":
        return new Promise((resolve) => transfers.push({ executionId: String(given.executionId), input: given.input as TransferInput, finish: resolve }));
      case "mgmt": {
        mgmt.push({ method: String(given.methodName), path: String(given.path), body: given.body });
        const answer = records.map(({ fingerprint: _, ...rest }) => rest);
        return new TextEncoder().encode(JSON.stringify(answer)).buffer;
      }
      default:
        return null;
    }
  });
  const calls = (name: string) => native.invoke.mock.calls.filter(([command]) => command === name).map(([, args]) => args as Record<string, unknown>);
  return {
    native,
    mgmt,
    transfers,
    calls,
    finish: (result: Partial<TransferResult>, index = transfers.length - 1) =>
      act(async () => transfers[index].finish({ done: 0, skipped: 0, failed: 0, missing: 0, cancelled: false, ...result })),
  };
}

function connect({ amqp = true, ...flags }: { amqp?: boolean; readOnly?: boolean; typedConfirmation?: boolean } = {}) {
  useConnectionsStore.setState({
    profiles: [profile("c1", { name: "Prod", ...flags })],
    profilesLoaded: true,
    sessions: { c1: { connectionId: "c1", sessionId: "s-c1", amqp } as UiSession },
  });
}

const classicQueue: QueueObject = { name: "orders.dlq", vhost: "/", type: "classic", messages_ready: 3, messages: 3 };

function show(change: Partial<MessagesPanelProps> = {}) {
  const props: MessagesPanelProps = {
    connectionId: "c1",
    vhost: "/",
    name: "orders.dlq",
    queue: classicQueue,
    focus: null,
    onDeadLetters: vi.fn(),
    onDeathSummary: vi.fn(),
    ...change,
  };
  const view = render(<MessagesPanel {...props} />);
  return { ...view, props, update: (next: Partial<MessagesPanelProps>) => view.rerender(<MessagesPanel {...props} {...next} />) };
}

const pending = () => useConfirmStore.getState().pending?.request ?? null;
const answer = (value: boolean) => act(async () => useConfirmStore.getState().answer(value));
const grid = () => screen.getByRole("grid", { name: "Messages" });
const rowOf = (messageId: string) => within(grid()).getByText(messageId).closest("tr")!;
const press = (row: Element, init: MouseEventInit = {}) => fireEvent.mouseDown(row, { button: 0, ...init });
const bar = () => screen.getByText((_, element) => element?.getAttribute("data-slot") === "result-line");
const inspector = () => screen.getByRole("complementary", { name: "Message" });

beforeEach(() => {
  vi.clearAllMocks();
  stubResizeObserver();
  Element.prototype.scrollIntoView ??= () => {};
});

afterEach(() => {
  dropLive("");
  useConfirmStore.setState({ pending: null });
  useDialogStore.setState({ open: null } as never);
  useConnectionsStore.setState({ profiles: [], sessions: {} });
});

describe("automatic peek", () => {
  it("peeks a classic dead-letter queue once per panel life", async () => {
    const side = fakeSide();
    connect();
    const { update, props } = show();
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m1");
    expect(side.calls("get_messages")).toEqual([{ sessionId: "s-c1", vhost: "/", queue: "orders.dlq", count: 50, requeue: true, truncate: null }]);
    expect(props.onDeadLetters).toHaveBeenCalled();
    await waitFor(() => expect(props.onDeathSummary).toHaveBeenLastCalledWith({ queue: "orders", reason: "rejected" }));
    update({ queue: { ...classicQueue, messages_ready: 4 } });
    await act(async () => {});
    expect(side.calls("get_messages")).toHaveLength(1);
  });

  it.each<[string, QueueObject, string]>([
    ["a quorum dead-letter queue", { type: "quorum", messages_ready: 3, arguments: { "x-delivery-limit": 2 } }, "orders.dlq"],
    ["a queue without a dead-letter name", { type: "classic", messages_ready: 3 }, "orders"],
    ["a stream", { type: "stream", messages: 3 }, "orders.dlq"],
  ])("never peeks %s by itself", async (_, queue, name) => {
    const side = fakeSide();
    connect();
    show({ queue, name });
    await act(async () => {});
    expect(side.calls("get_messages")).toEqual([]);
    expect(side.calls("read_stream")).toEqual([]);
    if (queue.type === "quorum") {
      expect(screen.getByRole("button", { name: "Peek 3 messages" })).toBeEnabled();
      expect(
        screen.getByText(/^Peeking a quorum queue returns each message, which counts toward its delivery limit \(2\): peek a message too often/),
      ).toBeInTheDocument();
    }
  });
});

describe("fetching", () => {
  it("selects, inspects and reveals the focused message after the first fetch", async () => {
    fakeSide();
    connect();
    show({ focus: "f2" });
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m2");
    expect(rowOf("m2")).toHaveAttribute("aria-selected", "true");
    expect(inspector().querySelector("header")).toHaveTextContent(/^Message m2#2/);
  });

  it("selects nothing when the focus matches no message", async () => {
    fakeSide();
    connect();
    show({ focus: "nope" });
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m2");
    expect(screen.queryByRole("complementary", { name: "Message" })).toBeNull();
  });

  it("asks before Get (ack) with the queue name as guard, and fetches nothing when declined", async () => {
    const side = fakeSide();
    connect({ typedConfirmation: true });
    show({ name: "orders", queue: { type: "classic", messages_ready: 3 } });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Get (ack)" }));
    await user.type(screen.getByRole("textbox", { name: "Filter" }), "routing_key = orders");
    await user.click(screen.getByRole("button", { name: "Get" }));
    expect(pending()).toMatchObject({
      title: "Take 50 messages from orders?",
      message:
        "Get (ack) removes every message it reads from the queue. Bodies over 50,000 bytes are kept only cut. The filter only narrows what is shown; every fetched message is affected.",
      confirmLabel: "Get and remove",
      typed: "orders",
      danger: true,
    });
    await answer(false);
    expect(side.calls("get_messages")).toEqual([]);

    await user.click(screen.getByRole("button", { name: "Get" }));
    await answer(true);
    await within(grid()).findByText("m1");
    expect(side.calls("get_messages")[0]).toMatchObject({ requeue: false, count: 50 });
    expect(bar()).toHaveTextContent(/acked and removed/);
  });

  it("rejects through the management API; those rows can't be replayed, moved or deleted", async () => {
    const side = fakeSide();
    connect();
    show({ name: "orders", queue: { type: "classic", messages_ready: 3 } });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Reject" }));
    await user.click(screen.getByRole("button", { name: "Get" }));
    expect(pending()).toMatchObject({
      title: "Reject 50 messages of orders?",
      message: "Reject reads messages and rejects them without requeue: they go to the queue's dead-letter exchange, or are dropped when it has none.",
      confirmLabel: "Reject",
    });
    await answer(true);
    await within(grid()).findByText("m1");
    expect(side.mgmt).toEqual([
      { method: "POST", path: "queues/%2F/orders/get", body: { count: 50, ackmode: "reject_requeue_false", encoding: "auto", truncate: 50000 } },
    ]);
    const panel = inspector();
    for (const name of ["Move…", "Delete"]) {
      const button = within(panel).getByRole("button", { name });
      expect(button).toBeDisabled();
      expect(button).toHaveAttribute("title", "These messages were already taken off the queue");
    }
    expect(within(panel).getByRole("button", { name: /^Replay to/ })).toBeDisabled();
    expect(bar()).toHaveTextContent(/rejected/);
  });

  it("peeks on a read-only connection but can't take messages there", async () => {
    const side = fakeSide();
    connect({ readOnly: true });
    show({ name: "orders", queue: { type: "classic", messages_ready: 3 } });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Get" }));
    await within(grid()).findByText("m1");
    expect(side.calls("get_messages")).toHaveLength(1);
    expect(within(inspector()).getByRole("button", { name: "Delete" })).toHaveAttribute("title", "This connection is read-only");
    await user.click(screen.getByRole("button", { name: "Get (ack)" }));
    const get = screen.getByRole("button", { name: "Get" });
    expect(get).toBeDisabled();
    expect(get).toHaveAttribute("title", "This connection is read-only");
    await user.click(screen.getByRole("button", { name: "Reject" }));
    expect(screen.getByRole("button", { name: "Get" })).toBeDisabled();
  });

  it("keeps only digits in the count and writes the count read back on blur", async () => {
    const side = fakeSide();
    connect();
    show({ name: "orders", queue: { type: "classic", messages_ready: 3 } });
    const user = userEvent.setup();
    const field = screen.getByRole("textbox", { name: "Count" });
    await user.clear(field);
    await user.type(field, "9a0b0");
    expect(field).toHaveValue("900");
    await user.tab();
    expect(field).toHaveValue("500");
    await user.click(field);
    await user.keyboard("{Enter}");
    await waitFor(() => expect(side.calls("get_messages")[0]).toMatchObject({ count: 500 }));
  });

  it("shows a filter that doesn't parse in a crit banner with every row, and Escape clears it", async () => {
    fakeSide();
    connect();
    show();
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m3");
    const user = userEvent.setup();
    const field = screen.getByRole("textbox", { name: "Filter" });
    await user.type(field, "payload.amount.value > 100");
    await waitFor(() => expect(within(grid()).queryByText("m1")).toBeNull());
    expect(bar()).toHaveTextContent(/^1 of 3 read/);
    await user.type(field, " and routing_key");
    expect(await screen.findByRole("alert")).toHaveTextContent('Can\'t read "routing_key". Use path op value, e.g. payload.amount.value > 100');
    expect(field).toHaveAttribute("aria-invalid", "true");
    expect(within(grid()).getByText("m1")).toBeInTheDocument();
    await user.keyboard("{Escape}");
    expect(field).toHaveValue("");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("transfers of chosen rows", () => {
  it("replays two chosen rows at once without typed confirmation and drops them when both were done", async () => {
    const side = fakeSide();
    connect();
    show();
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m2");
    press(rowOf("m1"));
    press(rowOf("m2"), { ctrlKey: true });
    const user = userEvent.setup();
    await user.click(within(bar()).getByRole("button", { name: "Replay" }));
    expect(pending()).toBeNull();
    await waitFor(() => expect(side.transfers).toHaveLength(1));
    expect(side.transfers[0].input).toEqual({ vhost: "/", queue: "orders.dlq", target: { kind: "origin" }, select: ["f1", "f2"], limit: null });
    expect(screen.getByText("Replayed 2 messages").closest("[role=status]")).toHaveTextContent(/0 \/ 2Cancel$/);
    await side.finish({ done: 2 });
    await waitFor(() => expect(within(grid()).queryByText("m1")).toBeNull());
    expect(within(grid()).queryByText("m2")).toBeNull();
    expect(within(grid()).getByText("m3")).toBeInTheDocument();
    expect(toast.success).toHaveBeenCalledWith("Replayed 2 messages", { description: "2 replayed" });
  });

  it("asks Replay 2 messages? on a connection with typed confirmation", async () => {
    const side = fakeSide();
    connect({ typedConfirmation: true });
    show();
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m2");
    press(rowOf("m1"));
    press(rowOf("m2"), { ctrlKey: true });
    await userEvent.setup().click(within(bar()).getByRole("button", { name: "Replay" }));
    expect(pending()).toEqual({
      title: "Replay 2 messages?",
      message: "They are published again where they were first sent (from x-death) on Prod, and taken off orders.dlq once the broker confirms. Live consumers will process them.",
      confirmLabel: "Replay 2 messages",
    });
    await answer(false);
    expect(side.transfers).toHaveLength(0);
  });

  it("keeps the rows when one was consumed meanwhile", async () => {
    const side = fakeSide();
    connect();
    show();
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m2");
    press(rowOf("m1"));
    press(rowOf("m2"), { ctrlKey: true });
    await userEvent.setup().click(within(bar()).getByRole("button", { name: "Replay" }));
    await waitFor(() => expect(side.transfers).toHaveLength(1));
    await side.finish({ done: 1, missing: 1 });
    expect(within(grid()).getByText("m1")).toBeInTheDocument();
    expect(within(grid()).getByText("m2")).toBeInTheDocument();
    expect(toast.warning).toHaveBeenCalledWith("Replayed 2 messages", { description: "1 replayed · 1 not found (consumed meanwhile)" });
  });

  it("warns that twins can't be told apart, and keeps both twins when one copy was taken", async () => {
    const twin = record({ fingerprint: "same", properties: { message_id: "t1" } });
    const side = fakeSide([twin, { ...twin, properties: { message_id: "t1" } }, record({ fingerprint: "x", properties: { message_id: "x1" } })]);
    connect({ typedConfirmation: true });
    show({ name: "orders", queue: { type: "classic", messages_ready: 3 } });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Get" }));
    await within(grid()).findByText("x1");
    const rows = within(grid()).getAllByText("t1").map((cell) => cell.closest("tr")!);
    press(rows[0]);
    press(rows[1], { ctrlKey: true });
    await user.click(within(bar()).getByRole("button", { name: "Delete" }));
    expect(pending()).toMatchObject({
      title: "Delete 2 messages?",
      message:
        "They are taken off orders and acknowledged, so the broker forgets them. This cannot be undone. 2 of the chosen messages can't be told apart from others; the first matching copies in the queue are taken.",
      confirmLabel: "Delete 2 messages",
      typed: "orders",
    });
    await answer(true);
    await waitFor(() => expect(side.transfers).toHaveLength(1));
    expect(side.transfers[0].input).toMatchObject({ target: { kind: "discard" }, select: ["same"] });
    await side.finish({ done: 1 });
    expect(within(grid()).getAllByText("t1")).toHaveLength(2);
  });

  it("disables replay, move and delete everywhere while its transfer runs, and Cancel reaches it", async () => {
    const side = fakeSide();
    connect();
    show();
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m2");
    press(rowOf("m1"));
    press(rowOf("m2"), { ctrlKey: true });
    const user = userEvent.setup();
    await user.click(within(bar()).getByRole("button", { name: "Replay" }));
    await waitFor(() => expect(side.transfers).toHaveLength(1));
    for (const name of ["Replay", "Move…", "Delete"]) expect(within(bar()).getByRole("button", { name })).toBeDisabled();

    press(rowOf("m1"));
    const panel = inspector();
    for (const name of ["Move…", "Delete"]) {
      expect(within(panel).getByRole("button", { name })).toHaveAttribute("title", "A transfer of these messages is running; wait for it or cancel it");
    }
    expect(within(panel).getByRole("button", { name: "Replay to shop" })).toBeDisabled();
    fireEvent.contextMenu(rowOf("m1"));
    const menu = await screen.findByRole("menu");
    for (const name of ["Replay to origin", "Move…", "Delete…"]) expect(within(menu).getByRole("menuitem", { name })).toHaveAttribute("data-disabled");
    await user.keyboard("{Escape}");

    fireEvent.keyDown(grid(), { key: "Enter" });
    await act(async () => {});
    expect(side.transfers).toHaveLength(1);

    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(side.calls("cancel_task")).toEqual([{ executionId: side.transfers[0].executionId }]);
    await side.finish({ done: 1, cancelled: true });
    expect(within(inspector()).getByRole("button", { name: "Delete" })).toBeEnabled();
  });

  it("only drops rows from the result they were chosen in", async () => {
    const side = fakeSide();
    connect();
    show();
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m2");
    press(rowOf("m1"));
    const user = userEvent.setup();
    await user.click(within(inspector()).getByRole("button", { name: "Delete" }));
    await answer(true);
    await waitFor(() => expect(side.transfers).toHaveLength(1));
    await user.click(screen.getByRole("button", { name: "Get" }));
    await waitFor(() => expect(side.calls("get_messages")).toHaveLength(2));
    await side.finish({ done: 1 });
    expect(within(grid()).getByText("m1")).toBeInTheDocument();
  });
});

describe("keys on the panel", () => {
  it("replays the inspected dead letter on Enter, republishes it on R and copies its payload on Ctrl+C", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    const side = fakeSide();
    connect();
    show({ focus: "f3" });
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m3");

    fireEvent.keyDown(grid(), { key: "c", ctrlKey: true });
    await waitFor(() => expect(writeText).toHaveBeenCalledWith('{\n  "amount": {\n    "value": 250\n  }\n}'));
    expect(toast.success).toHaveBeenCalledWith("Payload copied", { description: "m3" });

    // Enter on a row without x-death replays nothing.
    fireEvent.keyDown(grid(), { key: "Enter" });
    press(rowOf("m1"));
    fireEvent.keyDown(grid(), { key: "r" });
    expect(useDialogStore.getState()).toMatchObject({
      open: {
        kind: "publish",
        context: {
          connectionId: "c1",
          vhost: "/",
          data: { exchange: "", routingKey: "orders", payload: "hello", properties: { message_id: "m1", headers: { tenant: "eu" } } },
        },
      },
    });
    fireEvent.keyDown(grid(), { key: "Enter" });
    await waitFor(() => expect(side.transfers).toHaveLength(1));
    expect(side.transfers[0].input).toMatchObject({ target: { kind: "origin" }, select: ["f1"] });
  });

  it("leaves Ctrl+C alone while text is selected and keys typed into the filter", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    const side = fakeSide();
    connect();
    show();
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("m1");
    vi.spyOn(window, "getSelection").mockReturnValue({ toString: () => "rejected" } as Selection);
    fireEvent.keyDown(grid(), { key: "c", ctrlKey: true });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Filter" }), { key: "Enter" });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Filter" }), { key: "r" });
    await act(async () => {});
    expect(writeText).not.toHaveBeenCalled();
    expect(side.transfers).toHaveLength(0);
    expect(useDialogStore.getState().open).toBeNull();
  });
});

describe("streams", () => {
  it("reads from an offset with Read and offers no writes", async () => {
    const streamRecords = [record({ fingerprint: "s1", offset: 50, properties: { message_id: "s1" } }), record({ fingerprint: "s2", offset: 51, properties: { message_id: "s2" } })];
    const side = fakeSide(streamRecords);
    connect();
    show({ name: "events", queue: { type: "stream", messages: 100 } });
    const user = userEvent.setup();
    expect(screen.getByRole("button", { name: "Read 50 messages" })).toBeEnabled();
    await user.click(screen.getByRole("button", { name: "Offset" }));
    await user.type(screen.getByRole("textbox", { name: "Offset" }), "50{Enter}");
    await within(await screen.findByRole("grid", { name: "Messages" })).findByText("s1");
    expect(side.calls("read_stream")[0]).toMatchObject({ vhost: "/", queue: "events", offset: { kind: "offset", value: 50 }, count: 50, truncate: null });
    expect(bar()).toHaveTextContent(/read from the log/);
    expect(within(inspector()).getByRole("button", { name: "Delete" })).toHaveAttribute("title", "Stream messages stay in the log; republish a copy instead");
  });

  it("explains that a stream needs AMQP and reads nothing without it", async () => {
    const side = fakeSide();
    connect({ amqp: false });
    show({ name: "events", queue: { type: "stream", messages: 100 } });
    expect(screen.getByText("Streams are read by offset")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Read" })).toBeDisabled();
    await act(async () => {});
    expect(side.calls("read_stream")).toEqual([]);
  });
});
