// What the connections and channels lists derive from the broker's records: names, tones, the
// channel mode and byte rates, and the texts of closing connections. Plain logic, no React.
import type { DestructiveAction } from "../../shell/dialogs/confirmRequest";
import { formatBytes } from "../../kit/format";
import type { Tone } from "../../kit/tone";

/** A connection as the list asks for it; only these fields are read. */
export interface ConnectionRow {
  name: string;
  user?: string;
  vhost?: string;
  node?: string;
  state?: string;
  protocol?: string;
  ssl?: boolean;
  peer_host?: string;
  peer_port?: number;
  channels?: number;
  connected_at?: number;
  user_provided_name?: string;
  client_properties?: Record<string, unknown>;
  recv_oct_details?: { rate?: number };
  send_oct_details?: { rate?: number };
  frame_max?: number;
  channel_max?: number;
  timeout?: number;
  auth_mechanism?: string;
}

/** A channel as the list asks for it. */
export interface ChannelRow {
  name: string;
  number?: number;
  connection_details?: { name?: string; peer_host?: string; peer_port?: number };
  user?: string;
  vhost?: string;
  node?: string;
  state?: string;
  prefetch_count?: number;
  global_prefetch_count?: number;
  messages_unacknowledged?: number;
  messages_unconfirmed?: number;
  consumer_count?: number;
  confirm?: boolean;
  transactional?: boolean;
  message_stats?: {
    publish_details?: { rate?: number };
    ack_details?: { rate?: number };
    deliver_get_details?: { rate?: number };
  };
}

/** A text that holds something besides blanks, else null: the broker reports "" for a name given as "". */
function named(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

/**
 * The name a client gave its connection, else the connection's own name. A blank name counts as none,
 * so a confirmation that asks for this name never asks for an empty text.
 */
export function clientName(connection: Pick<ConnectionRow, "name" | "user_provided_name" | "client_properties">): string {
  return (
    named(connection.user_provided_name) ?? named(connection.client_properties?.connection_name) ?? connection.name
  );
}

/** The connection a channel belongs to: its details' name, else the channel's name without " (N)". */
export function channelConnectionName(channel: Pick<ChannelRow, "name" | "connection_details">): string {
  return named(channel.connection_details?.name) ?? channel.name.replace(/ \(\d+\)$/, "");
}

export function connectionStateTone(state: string | undefined): Tone {
  if (state === "running") return "ok";
  if (state === "blocked" || state === "blocking" || state === "flow") return "warn";
  return "idle";
}

export function channelStateTone(state: string | undefined): Tone {
  if (state === "running") return "ok";
  if (state === "flow") return "warn";
  return "idle";
}

/** Whether the broker holds the connection's publishers back. */
export const isBlocked = (connection: Pick<ConnectionRow, "state">) =>
  connection.state === "blocked" || connection.state === "blocking";

/** "C" for publisher confirms, then "T" for transactions; empty when neither. */
export function channelMode(channel: Pick<ChannelRow, "confirm" | "transactional">): string {
  return `${channel.confirm ? "C" : ""}${channel.transactional ? "T" : ""}`;
}

/** A byte rate as "{bytes}/s"; null for no traffic (missing, 0 or below), which lists show as a faint 0. */
export function byteRate(rate: number | null | undefined): string | null {
  if (typeof rate !== "number" || !Number.isFinite(rate) || !(rate > 0)) return null;
  return `${formatBytes(rate)}/s`;
}

/** The client library's product and version, joined by a blank; null when both are missing. */
export function clientLibrary(properties: Record<string, unknown> | undefined): string | null {
  const parts = [properties?.product, properties?.version].filter(
    (part): part is string => typeof part === "string" && part !== "",
  );
  return parts.length > 0 ? parts.join(" ") : null;
}

/** The client's platform, when it says. */
export function clientPlatform(properties: Record<string, unknown> | undefined): string | null {
  return named(properties?.platform);
}

/** The confirmation of closing connections; one connection's guard is its client name. */
export function closeConfirmation(connections: readonly ConnectionRow[]): DestructiveAction {
  if (connections.length === 1) {
    const [connection] = connections;
    const client = clientName(connection);
    return {
      title: "Close connection",
      message: `This closes ${client} (${connection.name}). Its channels and consumers go with it; well-behaved clients reconnect.`,
      confirmLabel: "Close connection",
      guard: client,
    };
  }
  return {
    title: `Close ${connections.length} connections`,
    message: `This closes ${connections.length} connections. Their channels and consumers go with them; well-behaved clients reconnect.`,
    confirmLabel: "Close connection",
  };
}

/** The toast after closing: "Connection closed" for one, "{} connections closed" otherwise. */
export function closedText(count: number): string {
  return count === 1 ? "Connection closed" : `${count} connections closed`;
}

/** The banner text after "{} blocked." of a page with blocked connections. */
export const blockedExplanation =
  " The broker holds their publishers back: check memory and disk alarms on the nodes.";
