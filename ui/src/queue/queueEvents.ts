// The recent changes of a queue seen by the page: consumers coming and going, policies, the leader and
// members. Kept per queue for as long as the page lives, so a reopened tab still shows them.
import { shortNodeName } from "../kit/format";
import type { QueueObject } from "./queueObject";

export interface QueueSample {
  consumers: number;
  policy: string | null;
  operatorPolicy: string | null;
  leader: string | null;
  online: string[] | null;
}

export interface QueueEvent {
  /** Milliseconds since the epoch. */
  at: number;
  text: string;
}

export const maxQueueEvents = 20;

const textOrNull = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

export function queueSample(queue: QueueObject): QueueSample {
  return {
    consumers: typeof queue.consumers === "number" ? queue.consumers : 0,
    policy: textOrNull(queue.policy),
    operatorPolicy: textOrNull(queue.operator_policy),
    leader: textOrNull(queue.leader),
    online: Array.isArray(queue.online) ? queue.online.filter((node): node is string => typeof node === "string") : null,
  };
}

function policyChange(label: string, before: string | null, after: string | null): string | null {
  if (before === after) return null;
  if (before !== null && after !== null) return `${label} changed ${before} → ${after}`;
  if (before !== null) return `${label} ${before} removed`;
  return `${label} ${after} applied`;
}

/** What changed from one sample to the next, in the order the events are written. */
export function queueSampleChanges(before: QueueSample, after: QueueSample): string[] {
  const changes: (string | null)[] = [];
  if (before.consumers !== after.consumers) changes.push(`consumers ${before.consumers} → ${after.consumers}`);
  changes.push(policyChange("policy", before.policy, after.policy));
  changes.push(policyChange("operator policy", before.operatorPolicy, after.operatorPolicy));
  if (before.leader !== null && after.leader !== null && before.leader !== after.leader) {
    changes.push(`leader moved to ${shortNodeName(after.leader)}`);
  }
  if (before.online !== null && after.online !== null) {
    const now = new Set(after.online);
    const then = new Set(before.online);
    for (const node of before.online) if (!now.has(node)) changes.push(`member ${shortNodeName(node)} went offline`);
    for (const node of after.online) if (!then.has(node)) changes.push(`member ${shortNodeName(node)} came back online`);
  }
  return changes.filter((change): change is string => change !== null);
}

interface QueueEventsEntry {
  last: QueueSample;
  events: QueueEvent[];
}

const noEvents: QueueEvent[] = [];
const queueEventsStore = new Map<string, QueueEventsEntry>();

/** The store's key of a queue. */
export function queueEventsKey(connectionId: string, vhost: string, name: string): string {
  return `${connectionId}:${vhost}:${name}`;
}

/** The events kept for a queue, newest first. */
export function queueEventsOf(key: string): QueueEvent[] {
  return queueEventsStore.get(key)?.events ?? noEvents;
}

/**
 * Takes a new sample of a queue: the first one is only the baseline, later ones add an event per
 * change (newest first, at most 20 kept). Answers the queue's events; the same list when nothing changed.
 */
export function noteQueueSample(key: string, sample: QueueSample, at: number): QueueEvent[] {
  const entry = queueEventsStore.get(key);
  if (!entry) {
    queueEventsStore.set(key, { last: sample, events: noEvents });
    return noEvents;
  }
  const changes = queueSampleChanges(entry.last, sample);
  entry.last = sample;
  if (changes.length === 0) return entry.events;
  entry.events = [...changes.map((text) => ({ at, text })), ...entry.events].slice(0, maxQueueEvents);
  return entry.events;
}

/** Forgets every queue's events; for tests. */
export function clearQueueEvents(): void {
  queueEventsStore.clear();
}
