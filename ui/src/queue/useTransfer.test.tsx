import { act, renderHook } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionsStore } from "../data/connectionsStore";
import { invalidateQueueKeys } from "../data/invalidateQueueKeys";
import type { ShellEvent } from "../platform/bridge";
import type { TransferInput, TransferProgressEvent, TransferResult } from "../data/transfers";
import { connectProfiles, profile } from "../test/fakeBroker";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { useTransfer } from "./useTransfer";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));
vi.mock("../data/invalidateQueueKeys", () => ({ invalidateQueueKeys: vi.fn() }));

const moved: TransferResult = { done: 3, skipped: 5, failed: 0, missing: 0, cancelled: false };
const input = (change: Partial<TransferInput> = {}): TransferInput => ({
  vhost: "/",
  queue: "orders.dlq",
  select: ["f1", "f2", "f3"],
  limit: null,
  target: { kind: "queue", queue: "orders" },
  ...change,
});

/** The native side of a transfer that answers only when the test says so. */
function fakeTransferBridge() {
  const native = fakeNativeBridge();
  const order: string[] = [];
  let handler: ((event: ShellEvent<TransferProgressEvent>) => void) | null = null;
  const unlisten = vi.fn();
  let settle: { resolve: (value: TransferResult) => void; reject: (error: unknown) => void } | null = null;
  native.listen.mockImplementation((event, listener) => {
    order.push(`listen ${event}`);
    handler = listener as typeof handler;
    return unlisten;
  });
  native.invoke.mockImplementation((command) => {
    order.push(command);
    if (command !== "transfer_messages") return Promise.resolve(null);
    return new Promise((resolve, reject) => {
      settle = { resolve: resolve as (value: TransferResult) => void, reject };
    });
  });
  return {
    native,
    order,
    unlisten,
    emit: (payload: TransferProgressEvent) => act(() => handler?.({ event: "transfer-progress", id: 1, payload })),
    finish: (result: TransferResult) => settle?.resolve(result),
    fail: (error: unknown) => settle?.reject(error),
    args: () => native.invoke.mock.calls.find(([command]) => command === "transfer_messages")?.[1],
  };
}

beforeEach(() => {
  vi.clearAllMocks();
  connectProfiles(profile("c1"));
});
afterEach(() => useConnectionsStore.setState({ profiles: [], sessions: {} }));

describe("useTransfer", () => {
  it("subscribes before it starts, follows its own progress only, and reports the outcome", async () => {
    const bridge = fakeTransferBridge();
    const { result } = renderHook(() => useTransfer("c1"));
    let outcome: Promise<TransferResult | null> = Promise.resolve(null);
    await act(async () => {
      outcome = result.current.run(input(), "Move from orders.dlq", "moved");
    });
    expect(bridge.order).toEqual(["listen transfer-progress", "transfer_messages"]);
    const { executionId } = result.current.running!;
    expect(result.current.running).toEqual({ executionId, label: "Move from orders.dlq", done: 0, total: 3 });
    expect(bridge.args()).toEqual({ sessionId: "s-c1", executionId, input: input() });

    bridge.emit({ executionId: "another", done: 9, total: 9 });
    expect(result.current.running?.done).toBe(0);
    bridge.emit({ executionId, done: 2, total: 3 });
    expect(result.current.running).toEqual({ executionId, label: "Move from orders.dlq", done: 2, total: 3 });

    await act(async () => bridge.finish(moved));
    await expect(outcome).resolves.toEqual(moved);
    expect(toast.success).toHaveBeenCalledWith("Move from orders.dlq", { description: "3 moved" });
    expect(result.current.running).toBeNull();
    expect(bridge.unlisten).toHaveBeenCalledOnce();
    expect(invalidateQueueKeys).toHaveBeenCalledWith("c1");
  });

  it.each<[Partial<TransferInput>, number]>([
    [{ select: null, limit: 100 }, 100],
    [{ select: null, limit: null }, 0],
    [{ select: [], limit: 5 }, 0],
  ])("starts with the total it can know from %j", async (change, total) => {
    fakeTransferBridge();
    const { result } = renderHook(() => useTransfer("c1"));
    await act(async () => {
      void result.current.run(input(change), "Move", "moved");
    });
    expect(result.current.running?.total).toBe(total);
  });

  it("warns when messages failed or were not found", async () => {
    const bridge = fakeTransferBridge();
    const { result } = renderHook(() => useTransfer("c1"));
    let outcome: Promise<TransferResult | null> = Promise.resolve(null);
    await act(async () => {
      outcome = result.current.run(input({ target: { kind: "origin" } }), "Replayed 3 messages", "replayed");
    });
    await act(async () => bridge.finish({ ...moved, done: 1, failed: 2 }));
    await outcome;
    expect(toast.warning).toHaveBeenCalledWith("Replayed 3 messages", { description: "1 replayed · 2 failed (unroutable or no x-death)" });
  });

  it("turns a failed command into an error toast and resolves with null", async () => {
    const bridge = fakeTransferBridge();
    const { result } = renderHook(() => useTransfer("c1"));
    let outcome: Promise<TransferResult | null> = Promise.resolve(null);
    await act(async () => {
      outcome = result.current.run(input(), "Move from orders.dlq", "moved");
    });
    await act(async () => bridge.fail("AMQP: NOT_FOUND - no queue 'orders'"));
    await expect(outcome).resolves.toBeNull();
    expect(toast.error).toHaveBeenCalledWith("Move from orders.dlq failed", { description: "AMQP: NOT_FOUND - no queue 'orders'" });
    expect(result.current.running).toBeNull();
    expect(bridge.unlisten).toHaveBeenCalledOnce();
    expect(invalidateQueueKeys).toHaveBeenCalledWith("c1");
  });

  it("reports a connection without a session as not connected, sending nothing", async () => {
    const bridge = fakeTransferBridge();
    useConnectionsStore.setState({ sessions: {} });
    const { result } = renderHook(() => useTransfer("c1"));
    let outcome: Promise<TransferResult | null> = Promise.resolve(null);
    await act(async () => {
      outcome = result.current.run(input(), "Move from orders.dlq", "moved");
    });
    await expect(outcome).resolves.toBeNull();
    expect(toast.error).toHaveBeenCalledWith("Move from orders.dlq failed", { description: "Not connected" });
    expect(bridge.order).toEqual(["listen transfer-progress"]);
    expect(result.current.running).toBeNull();
    expect(invalidateQueueKeys).toHaveBeenCalledWith("c1");
  });

  it("runs to its end after the component unmounts, still reporting and refreshing", async () => {
    const bridge = fakeTransferBridge();
    const { result, unmount } = renderHook(() => useTransfer("c1"));
    let outcome: Promise<TransferResult | null> = Promise.resolve(null);
    await act(async () => {
      outcome = result.current.run(input(), "Move from orders.dlq", "moved");
    });
    const { executionId } = result.current.running!;
    unmount();
    bridge.emit({ executionId, done: 1, total: 3 });
    bridge.finish(moved);
    await expect(outcome).resolves.toEqual(moved);
    expect(toast.success).toHaveBeenCalledWith("Move from orders.dlq", { description: "3 moved" });
    expect(bridge.unlisten).toHaveBeenCalledOnce();
    expect(invalidateQueueKeys).toHaveBeenCalledWith("c1");
  });

  it("cancels the running transfer by its id without waiting, and nothing when none runs", async () => {
    const bridge = fakeTransferBridge();
    const { result } = renderHook(() => useTransfer("c1"));
    result.current.cancel();
    expect(bridge.order).toEqual([]);
    await act(async () => {
      void result.current.run(input(), "Move", "moved");
    });
    const { executionId } = result.current.running!;
    act(() => result.current.cancel());
    expect(bridge.native.invoke).toHaveBeenCalledWith("cancel_task", { executionId });
  });
});
