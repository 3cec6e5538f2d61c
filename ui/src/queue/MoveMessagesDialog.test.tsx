import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore, type UiSession } from "../data/connectionsStore";
import { dropLive } from "../data/liveCache";
import type { TransferInput, TransferResult } from "../data/transfers";
import { profile } from "../test/fakeBroker";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import MoveMessagesDialog from "./MoveMessagesDialog";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));

const encoder = new TextEncoder();
const json = (value: unknown) => (value == null ? null : encoder.encode(JSON.stringify(value)).buffer);

const pickerQueues = [
  { name: "orders", type: "classic", messages_ready: 4 },
  { name: "orders.dlq", type: "classic", messages_ready: 12 },
  { name: "audit", type: "quorum" },
];

/** Broker and native side: management answers, a transfer that waits for the test, and what was asked. */
function fakeSide({ shovel = async () => null as unknown }: { shovel?: () => Promise<unknown> } = {}) {
  const native = fakeNativeBridge();
  const mgmt: { method: string; path: string; body: unknown }[] = [];
  let finish: (result: TransferResult) => void = () => {};
  let fail: (error: unknown) => void = () => {};
  native.listen.mockImplementation(() => () => {});
  native.invoke.mockImplementation(async (command, args) => {
    if (command === "mgmt") {
      const call = { method: String(args?.methodName), path: String(args?.path), body: args?.body ?? null };
      mgmt.push(call);
      if (call.method === "PUT") return json(await shovel());
      if (call.path === "queues/%2F/orders.dlq") return json({ name: "orders.dlq", messages_ready: 12 });
      if (call.path.startsWith("queues/%2F?")) {
        const name = new URLSearchParams(call.path.split("?")[1]).get("name") ?? "";
        return json({ items: pickerQueues.filter((queue) => queue.name.includes(name)) });
      }
      return null;
    }
    if (command === "transfer_messages") {
      return new Promise((resolve, reject) => {
        finish = resolve as typeof finish;
        fail = reject;
      });
    }
    return null;
  });
  return {
    native,
    mgmt,
    finish: (result: TransferResult) => act(async () => finish(result)),
    fail: (error: unknown) => act(async () => fail(error)),
    transferInput: () => (native.invoke.mock.calls.find(([command]) => command === "transfer_messages")?.[1] as { input?: TransferInput } | undefined)?.input,
  };
}

function connect(amqp: boolean, flags: Parameters<typeof profile>[1] = {}) {
  useConnectionsStore.setState({
    profiles: [profile("c1", flags)],
    profilesLoaded: true,
    sessions: { c1: { connectionId: "c1", sessionId: "s-c1", amqp } as UiSession },
  });
}

const result = (change: Partial<TransferResult> = {}): TransferResult => ({ done: 3, skipped: 0, failed: 0, missing: 0, cancelled: false, ...change });

function open(data?: unknown) {
  const onClose = vi.fn();
  render(<MoveMessagesDialog context={{ connectionId: "c1", vhost: "/", name: "orders.dlq", data }} onClose={onClose} />);
  return onClose;
}

const startButton = () => screen.getByRole("button", { name: /^(Move|Replay|Working)/ });
const pressed = (group: string) => within(screen.getByRole("group", { name: group })).getByRole("button", { pressed: true }).textContent;

beforeEach(() => vi.clearAllMocks());
afterEach(() => {
  dropLive("");
  useConnectionsStore.setState({ profiles: [], sessions: {} });
});

describe("MoveMessagesDialog", () => {
  it("moves the selected messages to a queue picked in the list, shows progress, then the result", async () => {
    const side = fakeSide();
    connect(true);
    const onClose = open({ select: ["f1", "f2", "f3"] });
    const user = userEvent.setup();
    await screen.findByText(/^12 ready messages in/);
    expect(screen.getByRole("heading", { name: "Move messages from orders.dlq" })).toBeInTheDocument();
    expect(pressed("How many")).toBe("The 3 selected");
    expect(startButton()).toHaveTextContent("Move 3 messages");
    expect(startButton()).toBeDisabled();

    const picker = screen.getByRole("grid", { name: "Queues" });
    await within(picker).findByText("orders");
    expect(within(picker).queryByText("orders.dlq")).toBeNull();
    await user.click(within(picker).getByText("orders"));
    expect(screen.getByText("Destination queue", { exact: false })).toHaveTextContent("Destination queue · orders");
    await user.click(startButton());

    expect(side.transferInput()).toEqual({
      vhost: "/",
      queue: "orders.dlq",
      target: { kind: "queue", queue: "orders" },
      select: ["f1", "f2", "f3"],
      limit: null,
    });
    expect(startButton()).toHaveTextContent("Working…");
    expect(startButton()).toBeDisabled();
    expect(screen.getByRole("status")).toHaveTextContent("0 / 3");
    await side.finish(result());
    expect(screen.getByText("3 moved.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Done" }));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it.each<[string, string]>([
    ["", "Move 1 message"],
    ["abc", "Move 1 message"],
    ["0", "Move 1 message"],
    ["-5", "Move 1 message"],
    ["Infinity", "Move 1 message"],
    ["2.9", "Move 2 messages"],
  ])("reads First N %j as %s, keeping the text as typed", async (text, label) => {
    fakeSide();
    connect(true);
    open({ queue: "orders" });
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "First N" }));
    const field = screen.getByRole("textbox", { name: "How many messages" });
    await user.clear(field);
    if (text !== "") await user.type(field, text);
    expect(field).toHaveValue(text);
    expect(startButton()).toHaveTextContent(label);
  });

  it("without AMQP starts only all ready to a queue, through a one-off shovel", async () => {
    const side = fakeSide();
    connect(false);
    const onClose = open({ select: ["f1"], queue: "orders" });
    const user = userEvent.setup();
    expect(screen.getByText("AMQP is off for this connection.")).toBeInTheDocument();
    await screen.findByText(/^12 ready/);
    for (const [group, option] of [
      ["Target", "Exchange"],
      ["Target", "Back to origin"],
      ["How many", "First N"],
      ["How many", "The 1 selected"],
    ]) {
      await user.click(within(screen.getByRole("group", { name: group })).getByRole("button", { name: option }));
      expect(startButton()).toBeDisabled();
      await user.click(within(screen.getByRole("group", { name: group })).getByRole("button", { name: group === "Target" ? "Queue" : "All ready" }));
    }
    expect(startButton()).toHaveTextContent("Move 12 messages");
    await user.click(startButton());
    await waitFor(() => expect(onClose).toHaveBeenCalledOnce());
    const put = side.mgmt.find((call) => call.method === "PUT")!;
    expect(put.path).toMatch(/^parameters\/shovel\/%2F\/velmora-move-orders\.dlq-[0-9a-z]+$/);
    expect(put.body).toMatchObject({ value: { "src-queue": "orders.dlq", "dest-queue": "orders", "src-delete-after": "queue-length" } });
    expect(toast.success).toHaveBeenCalledWith("Move started", {
      description: "A one-off shovel moves the 12 ready messages of orders.dlq to orders, then removes itself.",
    });
  });

  it("keeps the dialog open when the shovel can't be created", async () => {
    fakeSide({ shovel: () => Promise.reject("Management API: 401 Unauthorized") });
    connect(false);
    const onClose = open({ queue: "orders" });
    await userEvent.click(startButton());
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Couldn't start the shovel", { description: "Management API: 401 Unauthorized" }));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("sends a routing key alone through the default exchange, but not back to the source", async () => {
    const side = fakeSide();
    connect(true);
    open({ target: "exchange" });
    const user = userEvent.setup();
    expect(startButton()).toBeDisabled();
    await user.type(screen.getByRole("textbox", { name: "Routing key" }), "orders.dlq");
    expect(screen.getByText("That sends the messages back to orders.dlq")).toBeInTheDocument();
    expect(startButton()).toBeDisabled();
    await user.clear(screen.getByRole("textbox", { name: "Routing key" }));
    await user.type(screen.getByRole("textbox", { name: "Routing key" }), "orders");
    expect(startButton()).toBeEnabled();
    await user.click(startButton());
    expect(side.transferInput()?.target).toEqual({ kind: "exchange", exchange: "", routingKey: "orders" });
  });

  it("cancels a running transfer when closed with Escape, and its outcome still comes as a toast", async () => {
    const side = fakeSide();
    connect(true);
    const onClose = open({ queue: "orders" });
    const user = userEvent.setup();
    await screen.findByText(/^12 ready/);
    await user.click(startButton());
    const { executionId } = side.native.invoke.mock.calls.find(([command]) => command === "transfer_messages")![1] as { executionId: string };
    await user.keyboard("{Escape}");
    expect(side.native.invoke).toHaveBeenCalledWith("cancel_task", { executionId });
    expect(onClose).toHaveBeenCalledOnce();
    await side.finish(result({ done: 5, cancelled: true }));
    expect(toast.success).toHaveBeenCalledWith("Move from orders.dlq", { description: "5 moved · cancelled" });
  });

  it("cancels with Cancel transfer and stays open to show the result", async () => {
    const side = fakeSide();
    connect(true);
    const onClose = open({ queue: "orders" });
    const user = userEvent.setup();
    await user.click(startButton());
    await user.click(screen.getByRole("button", { name: "Cancel transfer" }));
    expect(side.native.invoke).toHaveBeenCalledWith("cancel_task", expect.anything());
    await side.finish(result({ done: 2, cancelled: true }));
    expect(screen.getByText("2 moved · cancelled.")).toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("goes back to the form when the transfer fails", async () => {
    const side = fakeSide();
    connect(true);
    open({ queue: "orders" });
    await userEvent.click(startButton());
    await side.fail("AMQP: NOT_FOUND - no queue 'orders.dlq'");
    expect(toast.error).toHaveBeenCalledWith("Move from orders.dlq failed", { description: "AMQP: NOT_FOUND - no queue 'orders.dlq'" });
    expect(startButton()).toHaveTextContent("Move 12 messages");
    expect(startButton()).toBeEnabled();
  });

  it("shows a replay's failures with the note on messages that stay", async () => {
    const side = fakeSide();
    connect(true);
    open({ target: "origin", select: ["a", "b", "c"] });
    expect(screen.getByRole("heading", { name: "Replay messages from orders.dlq" })).toBeInTheDocument();
    await userEvent.click(startButton());
    expect(side.transferInput()?.target).toEqual({ kind: "origin" });
    await side.finish(result({ done: 1, failed: 2 }));
    expect(screen.getByText("1 replayed · 2 failed (unroutable or no x-death).")).toBeInTheDocument();
    expect(screen.getByText(/Messages without an x-death header/)).toBeInTheDocument();
  });

  it("keeps the start disabled on a read-only connection", async () => {
    fakeSide();
    connect(true, { readOnly: true });
    open({ queue: "orders" });
    expect(screen.getByText("This connection is read-only.")).toBeInTheDocument();
    expect(startButton()).toBeDisabled();
  });
});
