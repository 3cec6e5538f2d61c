import { invalidateLive } from "./liveCache";

/**
 * Refreshes what a change to queues, bindings or messages affects: by prefix, every queue, queue list,
 * queue-bindings and queue dialog entry, the virtual hosts and the overviews of the connection.
 */
export function invalidateQueueKeys(connectionId: string): void {
  invalidateLive(`${connectionId}:queue`);
  invalidateLive(`${connectionId}:vhosts`);
  invalidateLive(`${connectionId}:overview`);
}
