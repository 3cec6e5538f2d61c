// What the queue tab decides from the queue's name and object alone: whether it holds dead letters,
// which view it opens on, and the status shown in its header.
import type { Tone } from "../kit/tone";
import { countOf, isStream, type QueueObject } from "./queueObject";

// ".dlq", "-dead", "_DLQ" at the end, or "dead letter" (with or without a separator) anywhere. The
// problem rules have a rule of their own for this; this one is the queue tab's.
const deadLetterName = /[._-](?:dlq|dead)$|dead[-_.]?letter/i;

export function isDeadLetterQueueName(name: string): boolean {
  return deadLetterName.test(name);
}

export const queueViews = ["overview", "messages", "consumers", "bindings", "publish"] as const;
export type QueueViewId = (typeof queueViews)[number];

/** The tab's stored view when it is one; otherwise Messages for a dead-letter name, else Overview. */
export function shownQueueView(view: string | null | undefined, name: string): QueueViewId {
  const known = queueViews.find((entry) => entry === view);
  if (known) return known;
  return isDeadLetterQueueName(name) ? "messages" : "overview";
}

export interface QueueTabStatus {
  tone: Tone;
  text: string;
}

export function queueTabStatus(queue: QueueObject, deadLetterMode: boolean): QueueTabStatus {
  const { state } = queue;
  if (typeof state === "string" && state !== "running" && state !== "idle") return { tone: "crit", text: state };
  if (Array.isArray(queue.members) && Array.isArray(queue.online) && queue.online.length < queue.members.length) {
    return { tone: "warn", text: "Members down" };
  }
  const ready = countOf(queue.messages_ready);
  if (deadLetterMode) return ready > 0 ? { tone: "warn", text: "Dead letters" } : { tone: "ok", text: "Empty" };
  if (countOf(queue.consumers) === 0 && ready > 0 && !isStream(queue)) return { tone: "crit", text: "No consumers" };
  if (state === "idle") return { tone: "idle", text: "Idle" };
  return { tone: "ok", text: "Running" };
}
