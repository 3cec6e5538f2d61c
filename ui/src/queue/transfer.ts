// Moving and replaying messages: the outcome line, whether a connection may use AMQP, and the one road
// that needs no AMQP, a one-off shovel of the broker's.
import { apiPaths } from "../data/apiPaths";
import { brokerApi } from "../data/brokerApi";
import { useConnectionsStore } from "../data/connectionsStore";
import { invalidateQueueKeys } from "../data/invalidateQueueKeys";
import type { TransferResult } from "../data/transfers";

/** The outcome in one line, such as "3 moved · 1 failed (unroutable or no x-death)". */
export function transferSummary(result: TransferResult, verb: string): string {
  const parts = [`${result.done} ${verb}`];
  if (result.failed !== 0) parts.push(`${result.failed} failed (unroutable or no x-death)`);
  if (result.missing !== 0) parts.push(`${result.missing} not found (consumed meanwhile)`);
  if (result.cancelled) parts.push("cancelled");
  return parts.join(" · ");
}

/** Whether the connection's session may do AMQP work; false without a session. */
export function amqpEnabled(connectionId: string): boolean {
  return useConnectionsStore.getState().sessions[connectionId]?.amqp ?? false;
}

/** The name of a new move shovel: the source and the time, in base 36. */
export function moveShovelName(source: string, now: number): string {
  return `velmora-move-${source}-${now.toString(36)}`;
}

/** The shovel parameter's value: from the source to the destination in the same virtual host, once. */
export function moveShovelValue(vhost: string, source: string, destination: string) {
  const uri = `amqp:///${encodeURIComponent(vhost)}`;
  return {
    "src-protocol": "amqp091",
    "src-uri": uri,
    "src-queue": source,
    "dest-protocol": "amqp091",
    "dest-uri": uri,
    "dest-queue": destination,
    "src-delete-after": "queue-length",
  };
}

/**
 * Creates a shovel that moves the source's ready messages (as many as it holds when the shovel starts)
 * to the destination and then removes itself; resolves with its name. A refusal of the management API
 * rejects, and the caller reports it.
 */
export async function startMoveShovel(connectionId: string, vhost: string, source: string, destination: string): Promise<string> {
  const name = moveShovelName(source, Date.now());
  await brokerApi(connectionId).put(apiPaths.parameter("shovel", vhost, name), {
    value: moveShovelValue(vhost, source, destination),
  });
  invalidateQueueKeys(connectionId);
  return name;
}
