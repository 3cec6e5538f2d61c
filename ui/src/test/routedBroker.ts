// A broker behind the fake native bridge: `mgmt` requests are answered from a table of routes and
// recorded, and one connection is connected, so views and dialogs run through the real `brokerApi`.
import { useConnectionsStore, type UiSession } from "../data/connectionsStore";
import type { ConnectionSummary } from "../data/profiles";
import { fakeNativeBridge } from "./fakeNativeBridge";

/** One request as it reached the bridge. */
export interface RecordedCall {
  method: string;
  path: string;
  body: unknown;
}

/** A refusal, answered as the native side does: a rejection with the error's text. */
export class Refusal {
  constructor(readonly text: string) {}
}

/** A route's answer: a value (sent as JSON bytes), a refusal, or a function of the request. */
export type RouteAnswer = unknown | Refusal | ((call: RecordedCall) => unknown);

export interface FakeBrokerOptions {
  connectionId?: string;
  /** The session's user. */
  user?: string;
  readOnly?: boolean;
  typedConfirmation?: boolean;
  environment?: ConnectionSummary["environment"];
  name?: string;
}

const bytes = (value: unknown) => new TextEncoder().encode(JSON.stringify(value)).buffer;

/**
 * Routes are keyed "METHOD path", the path with its query or without; the first found answers. A
 * request without a route is refused with "Not Found" (for a GET) or answered with an empty body.
 */
export function fakeBroker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  const connectionId = options.connectionId ?? "c1";
  const table = new Map(Object.entries(routes));
  const calls: RecordedCall[] = [];
  const native = fakeNativeBridge();
  native.invoke.mockImplementation(async (command, args) => {
    if (command !== "mgmt") return null;
    const call: RecordedCall = { method: String(args?.methodName), path: String(args?.path), body: args?.body ?? null };
    calls.push(call);
    const [route] = call.path.split("?", 1);
    const key = [`${call.method} ${call.path}`, `${call.method} ${route}`].find((candidate) => table.has(candidate));
    let answer = key === undefined ? undefined : table.get(key);
    if (typeof answer === "function") answer = (answer as (call: RecordedCall) => unknown)(call);
    if (answer instanceof Refusal) throw answer.text;
    if (key === undefined) {
      if (call.method === "GET") throw "Not Found";
      return new ArrayBuffer(0);
    }
    return answer === undefined || answer === null ? new ArrayBuffer(0) : bytes(answer);
  });

  const profile: ConnectionSummary = {
    id: connectionId,
    name: options.name ?? "Billing",
    color: null,
    environment: options.environment ?? "development",
    summary: "http://127.0.0.1:15672",
    readOnly: options.readOnly ?? false,
    typedConfirmation: options.typedConfirmation ?? false,
  } as ConnectionSummary;
  const session = {
    connectionId,
    sessionId: "s-1",
    user: options.user ?? "admin",
    tags: ["administrator"],
    readOnly: options.readOnly ?? false,
  } as UiSession;
  useConnectionsStore.setState({ profiles: [profile], profilesLoaded: true, sessions: { [connectionId]: session } });

  return {
    connectionId,
    calls,
    native,
    /** Adds or replaces a route. */
    route(key: string, answer: RouteAnswer) {
      table.set(key, answer);
    },
    /** The recorded writes (every method but GET), as "METHOD path" and body. */
    writes() {
      return calls.filter((call) => call.method !== "GET").map((call) => [`${call.method} ${call.path}`, call.body] as const);
    },
  };
}
