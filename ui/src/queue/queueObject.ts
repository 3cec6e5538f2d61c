// The queue object as the management API answers it for one queue, with the figures the queue tab
// reads from it. Every field may be missing: a queue that is starting, a stream, an old broker.
import type { SampleHistory } from "../kit/chart";

export interface RateDetails extends SampleHistory {
  rate?: number;
}

export interface ConsumerDetails {
  consumer_tag?: string;
  channel_details?: {
    name?: string;
    connection_name?: string;
    peer_host?: string;
    peer_port?: number;
    user?: string;
  };
  ack_required?: boolean;
  prefetch_count?: number;
  exclusive?: boolean;
  active?: boolean;
  activity_status?: string;
  arguments?: Record<string, unknown>;
}

export interface QueueObject {
  name?: string;
  vhost?: string;
  type?: string;
  state?: string;
  node?: string;
  leader?: string;
  members?: string[];
  online?: string[];
  durable?: boolean;
  auto_delete?: boolean;
  exclusive?: boolean;
  arguments?: Record<string, unknown>;
  policy?: string | null;
  operator_policy?: string | null;
  effective_policy_definition?: Record<string, unknown> | null;
  consumers?: number;
  consumer_utilisation?: number | null;
  consumer_details?: ConsumerDetails[];
  messages?: number;
  messages_ready?: number;
  messages_unacknowledged?: number;
  message_bytes?: number;
  memory?: number;
  delivery_limit?: number;
  segments?: number;
  first_offset?: number;
  committed_offset?: number;
  head_message_timestamp?: number;
  idle_since?: string;
  messages_details?: SampleHistory;
  messages_ready_details?: SampleHistory;
  messages_unacknowledged_details?: SampleHistory;
  message_stats?: {
    publish_details?: RateDetails;
    deliver_get_details?: RateDetails;
    deliver_details?: RateDetails;
    ack_details?: RateDetails;
  };
}

const numberOr = (value: unknown, fallback: number): number => (typeof value === "number" && Number.isFinite(value) ? value : fallback);

/** A count of the queue, 0 when missing. */
export function countOf(value: unknown): number {
  return numberOr(value, 0);
}

export interface QueueRates {
  publish: number;
  deliver: number;
  ack: number;
}

/** Publish, delivery (deliver + get, else deliver) and ack rates per second; 0 for each one missing. */
export function queueRates(queue: QueueObject): QueueRates {
  const stats = queue.message_stats ?? {};
  return {
    publish: numberOr(stats.publish_details?.rate, 0),
    deliver: numberOr(stats.deliver_get_details?.rate ?? stats.deliver_details?.rate, 0),
    ack: numberOr(stats.ack_details?.rate, 0),
  };
}

export const isStream = (queue: QueueObject): boolean => queue.type === "stream";
export const isQuorum = (queue: QueueObject): boolean => queue.type === "quorum";
/** A classic queue; one without a type is one. */
export const isClassic = (queue: QueueObject): boolean => queue.type === undefined || queue.type === "classic";

/** The members that are not online; empty unless both lists are known. */
export function membersDown(queue: QueueObject): string[] {
  if (!Array.isArray(queue.members) || !Array.isArray(queue.online)) return [];
  const online = new Set(queue.online);
  return queue.members.filter((member) => !online.has(member));
}

/** A setting of the queue: its argument, else the effective policy's key; undefined when neither. */
export function queueSetting(queue: QueueObject, argument: string, policyKey: string): unknown {
  const fromArgument = queue.arguments?.[argument];
  if (fromArgument !== undefined) return fromArgument;
  return queue.effective_policy_definition?.[policyKey] ?? undefined;
}

/** How often a quorum queue delivers a message before it drops or dead-letters it, when known. */
export function deliveryLimit(queue: QueueObject): number | null {
  if (typeof queue.delivery_limit === "number" && queue.delivery_limit >= 0) return queue.delivery_limit;
  const setting = queueSetting(queue, "x-delivery-limit", "delivery-limit");
  return typeof setting === "number" ? setting : null;
}
