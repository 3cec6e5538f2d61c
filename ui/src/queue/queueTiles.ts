// The figure tiles of a queue tab: a stream's log and readers, or a queue's depth, rates and consumers.
import { formatBytes, formatInt, formatPercent, formatRate } from "../kit/format";
import type { Tone } from "../kit/tone";
import { countOf, isQuorum, isStream, queueRates, type QueueObject } from "./queueObject";

export interface QueueTile {
  label: string;
  /** Null shows the missing-value mark. */
  value: string | null;
  detail: string;
  tone?: Tone;
  /** The tile switches to the consumers view. */
  opensConsumers?: boolean;
}

const knownNumber = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);

function streamTiles(queue: QueueObject, streamFirst: number | null): QueueTile[] {
  const { publish } = queueRates(queue);
  const messages = knownNumber(queue.messages);
  const first = knownNumber(queue.first_offset) ?? streamFirst;
  const committed = knownNumber(queue.committed_offset);
  const last = committed ?? (first !== null && messages !== null ? first + messages - 1 : null);
  const consumers = countOf(queue.consumers);
  const replicas = Array.isArray(queue.members) ? queue.members.length : 1;
  return [
    { label: "Messages", value: formatInt(messages), detail: "retained in the log" },
    { label: "Incoming", value: formatRate(publish), detail: "publish" },
    { label: "First offset", value: formatInt(first), detail: "oldest kept" },
    { label: "Last offset", value: formatInt(last), detail: committed !== null ? "committed" : "last written" },
    { label: "Segments", value: formatInt(queue.segments), detail: "on disk" },
    { label: "Consumers", value: formatInt(consumers), detail: consumers === 0 ? "none attached" : "reading", opensConsumers: true },
    { label: "Memory", value: formatBytes(queue.memory), detail: `${replicas} replicas` },
  ];
}

function queueTilesOf(queue: QueueObject, statusTone: Tone, deadLetterMode: boolean): QueueTile[] {
  const { publish, deliver, ack } = queueRates(queue);
  const ready = countOf(queue.messages_ready);
  const consumers = countOf(queue.consumers);
  const prefetch = queue.consumer_details?.[0]?.prefetch_count;
  const utilisation = knownNumber(queue.consumer_utilisation);
  const memoryDetail = isQuorum(queue) ? `${Array.isArray(queue.members) ? queue.members.length : 0} replicas` : "single node";
  const readyTile: QueueTile = { label: "Ready", value: formatInt(queue.messages_ready), detail: "waiting for delivery" };
  if (statusTone === "crit") readyTile.tone = "crit";
  const consumersTile: QueueTile = {
    label: "Consumers",
    value: formatInt(consumers),
    detail: consumers === 0 ? "none attached" : `prefetch ${formatInt(prefetch)}`,
    opensConsumers: true,
  };
  if (consumers === 0 && ready > 0 && !deadLetterMode) consumersTile.tone = "crit";
  return [
    readyTile,
    { label: "Unacked", value: formatInt(queue.messages_unacknowledged), detail: "delivered, not acked" },
    { label: "Total", value: formatInt(queue.messages), detail: formatBytes(queue.message_bytes) },
    { label: "Incoming", value: formatRate(publish), detail: "publish" },
    { label: "Delivered", value: formatRate(deliver), detail: `deliver + get · ack ${formatRate(ack)}` },
    consumersTile,
    { label: "Utilisation", value: utilisation === null ? null : formatPercent(utilisation), detail: "consumer capacity" },
    { label: "Memory", value: formatBytes(queue.memory), detail: memoryDetail },
  ];
}

/** The tiles of the queue; `streamFirst` is the first offset read from the stream itself, when known. */
export function queueTiles(queue: QueueObject, statusTone: Tone, deadLetterMode: boolean, streamFirst: number | null): QueueTile[] {
  return isStream(queue) ? streamTiles(queue, streamFirst) : queueTilesOf(queue, statusTone, deadLetterMode);
}
