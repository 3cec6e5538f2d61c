import { commandApi } from "../data/commandApi";
import { NotConnectedError } from "../data/brokerApi";
import { sessionIdOf } from "../data/connectionsStore";
import { useLive, type LiveResult } from "../data/liveCache";
import { amqpEnabled } from "./transfer";

export interface StreamBounds {
  /** The offset of the oldest record kept; null when the stream holds none. */
  first: number | null;
}

/** How often the first offset of a stream is read again. */
export const streamBoundsIntervalMs = 60_000;

async function readFirstOffset(connectionId: string, vhost: string, name: string): Promise<StreamBounds> {
  const sessionId = sessionIdOf(connectionId);
  if (sessionId === null) throw new NotConnectedError(connectionId);
  const records = await commandApi.readStream(sessionId, crypto.randomUUID(), vhost, name, { kind: "first" }, 1, 16);
  const offset = records[0]?.offset;
  return { first: typeof offset === "number" ? offset : null };
}

/** A stream's first offset, read over AMQP; only when the connection may use AMQP and `enabled` holds. */
export function useStreamBounds(connectionId: string, vhost: string, name: string, enabled: boolean): LiveResult<StreamBounds> {
  const on = enabled && amqpEnabled(connectionId);
  return useLive(`${connectionId}:stream-bounds:${vhost}:${name}`, () => readFirstOffset(connectionId, vhost, name), {
    interval: streamBoundsIntervalMs,
    enabled: on,
  });
}
