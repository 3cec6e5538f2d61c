// A management API behind the fake bridge: each `mgmt` call is answered by a handler from its method,
// path and body, and every call is recorded. A handler that throws fails the call with that text.
import { vi } from "vitest";
import { useConnectionsStore, type UiSession } from "../data/connectionsStore";
import type { ConnectionSummary } from "../data/profiles";
import { fakeNativeBridge } from "./fakeNativeBridge";

export interface BrokerCall {
  method: string;
  path: string;
  body: unknown;
}

export type BrokerHandler = (call: BrokerCall) => unknown;

const bytes = (value: unknown) => (value == null ? null : new TextEncoder().encode(JSON.stringify(value)).buffer);

/** Installs the bridge and answers `mgmt` calls with `handler`; answers the recorded calls. */
export function fakeBroker(handler: BrokerHandler): { calls: BrokerCall[]; writes: () => BrokerCall[] } {
  const native = fakeNativeBridge();
  const calls: BrokerCall[] = [];
  native.invoke.mockImplementation(async (command, args) => {
    if (command !== "mgmt") return null;
    const call = { method: String(args?.methodName), path: String(args?.path), body: args?.body ?? null };
    calls.push(call);
    return bytes(handler(call));
  });
  return { calls, writes: () => calls.filter((call) => call.method !== "GET") };
}

/** A profile list entry with the given flags. */
export function profile(id: string, flags: Partial<ConnectionSummary> = {}): ConnectionSummary {
  return {
    id,
    name: `Broker ${id}`,
    color: null,
    environment: "development",
    summary: "http://127.0.0.1:15672",
    readOnly: false,
    typedConfirmation: false,
    ...flags,
  };
}

/** Puts the profiles in the connections store, each connected. */
export function connectProfiles(...profiles: ConnectionSummary[]): void {
  const sessions: Record<string, UiSession> = {};
  for (const entry of profiles) sessions[entry.id] = { connectionId: entry.id, sessionId: `s-${entry.id}` } as UiSession;
  useConnectionsStore.setState({ profiles, profilesLoaded: true, sessions });
}

/** A handler failing the call like the native side does: the error's text. */
export function refuse(text: string): never {
  throw text;
}

export { vi };
