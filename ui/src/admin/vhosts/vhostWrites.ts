// What the Virtual hosts section and the new-vhost dialog send: the exact bodies and requests.
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import type { DestructiveAction } from "../../shell/dialogs/confirmRequest";
import { readOnlyTitle } from "../shared/constants";
import { vhostDescription, vhostQueueType, type BrokerVhost, type VhostRow } from "./vhostRows";

export interface VhostChange {
  description?: string;
  tags?: readonly string[];
  queueType?: string;
  tracing?: boolean;
}

/** The body of PUT vhosts/{name}: every setting, the changed ones from the change, the rest as stored. */
export function updateVhostBody(row: Pick<VhostRow, "v" | "tags" | "queueType">, change: VhostChange): Record<string, unknown> {
  return {
    description: change.description ?? vhostDescription(row.v),
    tags: [...(change.tags ?? row.tags)],
    default_queue_type: change.queueType ?? row.queueType,
    tracing: change.tracing ?? row.v.tracing ?? false,
  };
}

/** What a save did to the default queue type. */
export type QueueTypeOutcome = "unchanged" | "changed" | "kept";

/**
 * Saves a vhost's settings. When the change asks for another queue type, the vhost is read again
 * afterwards: some brokers take the type only at creation and keep the old one without a word.
 */
export async function updateVhost(connectionId: string, row: Pick<VhostRow, "name" | "v" | "tags" | "queueType">, change: VhostChange): Promise<QueueTypeOutcome> {
  const api = brokerApi(connectionId);
  await api.put(apiPaths.vhost(row.name), updateVhostBody(row, change));
  if (change.queueType === undefined || change.queueType === row.queueType) return "unchanged";
  const after = await api.get<BrokerVhost>(apiPaths.vhost(row.name));
  return vhostQueueType(after ?? {}) === change.queueType ? "changed" : "kept";
}

/**
 * The body of PUT vhosts/{name} for a new vhost. The type goes under both names: some brokers read
 * only `defaultqueuetype`, and only when the vhost is created.
 */
export function newVhostBody(input: { description: string; tags: readonly string[]; queueType: string }): Record<string, unknown> {
  return { description: input.description, tags: [...input.tags], default_queue_type: input.queueType, defaultqueuetype: input.queueType };
}

/** The question before a vhost is deleted. */
export function deleteVhostQuestion(name: string): DestructiveAction {
  return {
    title: `Delete virtual host ${name}`,
    guard: name,
    message: `Every queue, exchange, binding, policy and message in ${name} is deleted, and its connections are closed. This cannot be undone.`,
    confirmLabel: "Delete virtual host",
  };
}

/** Why a vhost can't be deleted from here, or null when it can. */
export function vhostDeleteBlock(row: Pick<VhostRow, "v">, readOnly: boolean): string | null {
  if (readOnly) return readOnlyTitle;
  if (row.v.protected_from_deletion === true) return "Protected from deletion";
  return null;
}
