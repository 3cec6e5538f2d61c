// A native side for the connection feature's tests: each command answers through a handler the
// test gives (a value, or a function of the arguments); a command without one answers null.
import { useConnectionsStore } from "../data/connectionsStore";
import { vi } from "vitest";

type Handler = unknown | ((args: Record<string, unknown>) => unknown);

const initialConnections = useConnectionsStore.getState();

/** Installs the bridge and starts the connections store afresh; answers the invoke mock. */
export function connectionsBridge(handlers: Record<string, Handler> = {}) {
  useConnectionsStore.setState(initialConnections, true);
  const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
    const handler = handlers[command];
    return typeof handler === "function" ? (handler as (a: Record<string, unknown>) => unknown)(args) : (handler ?? null);
  });
  vi.stubGlobal("__velmora__", { invoke, listen: vi.fn() });
  return invoke;
}

/** The arguments of every call of a command so far. */
export function callsOf(invoke: ReturnType<typeof connectionsBridge>, command: string): Record<string, unknown>[] {
  return invoke.mock.calls.filter(([name]) => name === command).map(([, args]) => args ?? {});
}

/** A command that fails with the native side's error text. */
export function failing(text: string) {
  return () => Promise.reject(text);
}

