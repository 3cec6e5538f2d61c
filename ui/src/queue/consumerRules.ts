// How one consumer of a queue reads in the consumers table.
import { formatInt } from "../kit/format";
import type { ConsumerDetails } from "./queueObject";

export const consumerKey = (consumer: ConsumerDetails) => `${consumer.consumer_tag ?? ""}\u0000${consumer.channel_details?.name ?? ""}`;

export const consumerAck = (consumer: ConsumerDetails) => (consumer.ack_required ? "manual" : "auto");

/** No prefetch limit (0 or missing) is unlimited. */
export function consumerPrefetch(consumer: ConsumerDetails): string {
  const prefetch = consumer.prefetch_count;
  return typeof prefetch === "number" && prefetch > 0 ? formatInt(prefetch) : "∞";
}

export function consumerStatus(consumer: ConsumerDetails): string {
  if (typeof consumer.activity_status === "string" && consumer.activity_status !== "") return consumer.activity_status;
  return consumer.active === false ? "waiting" : "up";
}

/** "host:port", null without a host. */
export function consumerPeer(consumer: ConsumerDetails): string | null {
  const host = consumer.channel_details?.peer_host;
  if (typeof host !== "string" || host === "") return null;
  const port = consumer.channel_details?.peer_port;
  return `${host}:${typeof port === "number" ? port : ""}`;
}

/** Compact JSON of the consumer's arguments; null when it has none. */
export function consumerArguments(consumer: ConsumerDetails): string | null {
  const args = consumer.arguments;
  return args && typeof args === "object" && Object.keys(args).length > 0 ? JSON.stringify(args) : null;
}
