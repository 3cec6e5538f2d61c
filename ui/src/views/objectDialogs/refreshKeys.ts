import { invalidateLive } from "../../data/liveCache";

/** Refetches, in order, the live entries under each prefix of the connection. */
export function invalidateConnectionKeys(connectionId: string, prefixes: readonly string[]): void {
  for (const prefix of prefixes) invalidateLive(`${connectionId}:${prefix}`);
}

/** What routing predictions and drawings read: they change with every queue, exchange and binding. */
export const routingKeys = ["topology", "publish-routing"] as const;
