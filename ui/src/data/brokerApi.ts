// A connection's management API: each call goes through the native `mgmt` command with the
// connection's session as it is when the call is made, so an object kept across a reconnect still
// reaches the new session.
import { dotSegmentOf, dotSegmentText } from "./apiPaths";
import { commandApi, type ManagementMethod } from "./commandApi";
import { sessionIdOf } from "./connectionsStore";

/** A call on a connection that has no session; nothing was sent. */
export class NotConnectedError extends Error {
  readonly connectionId: string;

  constructor(connectionId: string) {
    super("Not connected");
    this.name = "NotConnectedError";
    this.connectionId = connectionId;
  }
}

export interface BrokerApi {
  /** Resolves with the decoded answer, null for an empty body. */
  get: <T = unknown>(path: string) => Promise<T>;
  /** Sends an empty JSON object when there is no body. */
  put: <T = unknown>(path: string, body?: unknown) => Promise<T>;
  /** Sends an empty JSON object when there is no body. */
  post: <T = unknown>(path: string, body?: unknown) => Promise<T>;
  del: <T = unknown>(path: string) => Promise<T>;
  /** The connection's current session, null when it is not connected. */
  readonly sessionId: string | null;
}

/**
 * The management API of a connection. A call without a session throws `NotConnectedError` at once,
 * before any promise exists.
 */
export function brokerApi(connectionId: string): BrokerApi {
  const call = <T>(methodName: ManagementMethod, path: string, body: unknown): Promise<T> => {
    const sessionId = sessionIdOf(connectionId);
    if (sessionId === null) throw new NotConnectedError(connectionId);
    const dotSegment = dotSegmentOf(path);
    if (dotSegment !== null) return Promise.reject(new Error(dotSegmentText(dotSegment)));
    return commandApi.mgmt<T>(sessionId, methodName, path, body);
  };
  return {
    get: <T>(path: string) => call<T>("GET", path, null),
    put: <T>(path: string, body?: unknown) => call<T>("PUT", path, body ?? {}),
    post: <T>(path: string, body?: unknown) => call<T>("POST", path, body ?? {}),
    del: <T>(path: string) => call<T>("DELETE", path, null),
    get sessionId() {
      return sessionIdOf(connectionId);
    },
  };
}
