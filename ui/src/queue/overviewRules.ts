// What the queue overview's inspector lists about a queue, in its order.
import { formatAgo, formatBytes, formatDateTime, shortNodeName } from "../kit/format";
import { secondsToMs } from "./messageRow";
import { deliveryLimit, isClassic, isStream, type QueueObject } from "./queueObject";

/** The management API's idle time ("2024-05-06 10:00:00" in UTC, or ISO 8601 with a zone), in ms. */
export function parseIdleSince(text: string): number | null {
  const match = /^(\d{4}-\d\d-\d\d)[ T](\d\d:\d\d:\d\d(?:\.\d+)?)(Z|[+-]\d\d:?\d\d)?$/.exec(text.trim());
  if (!match) return null;
  const zone = match[3] ?? "Z";
  const time = Date.parse(`${match[1]}T${match[2]}${zone}`);
  return Number.isNaN(time) ? null : time;
}

/** The facts of the inspector's tree. */
export function queueFacts(queue: QueueObject, now: number = Date.now()): Record<string, unknown> {
  const facts: Record<string, unknown> = { type: queue.type ?? "classic", state: queue.state };
  if (isClassic(queue)) {
    facts.node = shortNodeName(queue.node);
  } else {
    facts.leader = shortNodeName(queue.leader ?? queue.node);
    facts.members = Array.isArray(queue.members) ? queue.members.map((member) => shortNodeName(member)) : [];
  }
  const limit = deliveryLimit(queue);
  if (limit !== null) facts.delivery_limit = limit;
  if (isStream(queue)) {
    facts.segments = queue.segments;
    facts.first_offset = queue.first_offset;
    facts.committed_offset = queue.committed_offset;
  }
  facts.memory = formatBytes(queue.memory);
  facts.message_bytes = formatBytes(queue.message_bytes);
  const head = secondsToMs(queue.head_message_timestamp);
  if (head !== null) facts.head_message = formatDateTime(head);
  if (typeof queue.idle_since === "string" && queue.idle_since !== "") {
    const idle = parseIdleSince(queue.idle_since);
    facts.idle_since = idle === null ? queue.idle_since : `${formatDateTime(idle)} (${formatAgo(idle, now)})`;
  }
  return facts;
}

export interface FeatureTag {
  text: string;
  title: string;
}

export function queueFeatures(queue: QueueObject): FeatureTag[] {
  const tags: FeatureTag[] = [queue.durable === false ? { text: "transient", title: "Lost on restart" } : { text: "durable", title: "Survives a broker restart" }];
  if (queue.auto_delete) tags.push({ text: "auto-delete", title: "Deleted when its last consumer unsubscribes" });
  if (queue.exclusive) tags.push({ text: "exclusive", title: "Used by one connection only, deleted when it closes" });
  return tags;
}

/** The policies applied to the queue by name; null when none is. */
export function appliedPolicies(queue: QueueObject): Record<string, string> | null {
  const applied: Record<string, string> = {};
  if (typeof queue.policy === "string" && queue.policy !== "") applied.policy = queue.policy;
  if (typeof queue.operator_policy === "string" && queue.operator_policy !== "") applied.operator_policy = queue.operator_policy;
  return Object.keys(applied).length > 0 ? applied : null;
}
