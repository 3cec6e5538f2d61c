// The shared fake broker answering from a table of routes, with one connection connected as a given
// user, so views and dialogs run through the real `brokerApi` and their requests can be compared.
import { useConnectionsStore, type UiSession } from "../data/connectionsStore";
import type { ConnectionSummary } from "../data/profiles";
import { fakeBroker, profile, type BrokerCall } from "./fakeBroker";

export type RecordedCall = BrokerCall;

/** A refusal, answered as the native side does: a rejection with the error's text. */
export class Refusal {
  constructor(readonly text: string) {}
}

/** A route's answer: a value (sent as JSON), a refusal, or a function of the request. */
export type RouteAnswer = unknown;

export interface FakeBrokerOptions {
  connectionId?: string;
  /** The session's user. */
  user?: string;
  readOnly?: boolean;
  typedConfirmation?: boolean;
  environment?: ConnectionSummary["environment"];
  name?: string;
}

/**
 * Routes are keyed "METHOD path", the path with its query or without; the first found answers. A GET
 * without a route is refused with "Not Found"; any other request without one gets an empty answer.
 */
export function routedBroker(routes: Record<string, RouteAnswer> = {}, options: FakeBrokerOptions = {}) {
  const connectionId = options.connectionId ?? "c1";
  const table = new Map(Object.entries(routes));
  const broker = fakeBroker((call) => {
    const [route] = call.path.split("?", 1);
    const key = [`${call.method} ${call.path}`, `${call.method} ${route}`].find((candidate) => table.has(candidate));
    if (key === undefined) {
      if (call.method === "GET") throw "Not Found";
      return null;
    }
    let answer = table.get(key);
    if (typeof answer === "function") answer = (answer as (call: BrokerCall) => unknown)(call);
    if (answer instanceof Refusal) throw answer.text;
    return answer;
  });

  const entry = profile(connectionId, {
    name: options.name ?? "Billing",
    environment: options.environment ?? "development",
    readOnly: options.readOnly ?? false,
    typedConfirmation: options.typedConfirmation ?? false,
  });
  const session = { connectionId, sessionId: "s-1", user: options.user ?? "admin", tags: ["administrator"], readOnly: options.readOnly ?? false } as UiSession;
  useConnectionsStore.setState({ profiles: [entry], profilesLoaded: true, sessions: { [connectionId]: session } });

  return {
    connectionId,
    calls: broker.calls,
    /** The recorded writes (every method but GET), as "METHOD path" and body. */
    writes: () => broker.writes().map((call) => [`${call.method} ${call.path}`, call.body] as const),
  };
}
