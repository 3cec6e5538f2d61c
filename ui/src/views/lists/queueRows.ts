// What the queue and stream lists derive from the broker's queue records: the feature chips, the
// narrowing of a page, the count strip and the texts of deleting several. Plain logic, no React.
import type { QueueRecord } from "../../problems";

/** A queue as the list asks for it. */
export interface QueueRow extends QueueRecord {
  name: string;
  vhost: string;
  type?: string;
  state?: string;
  durable?: boolean;
  auto_delete?: boolean;
  exclusive?: boolean;
  messages?: number;
  messages_ready?: number;
  messages_unacknowledged?: number;
  consumers?: number;
  message_stats?: {
    publish_details?: { rate?: number };
    deliver_get_details?: { rate?: number };
    ack_details?: { rate?: number };
  };
  policy?: string | null;
  arguments?: Record<string, unknown>;
  memory?: number;
  node?: string;
  leader?: string;
}

/** A chip and what it stands for. */
export interface FeatureChip {
  text: string;
  title: string;
}

const argumentChips: readonly [argument: string, chip: string, label: string][] = [
  ["x-dead-letter-exchange", "DLX", "dead-letter-exchange"],
  ["x-message-ttl", "TTL", "message-ttl"],
  ["x-expires", "Exp", "expires"],
  ["x-max-length", "Lim", "max-length"],
  ["x-max-length-bytes", "Lim", "max-length-bytes"],
  ["x-single-active-consumer", "SAC", "single-active-consumer"],
];

const knownArguments = new Set([...argumentChips.map(([argument]) => argument), "x-queue-type"]);

/** An argument's value as a tooltip shows it. */
function valueText(value: unknown): string {
  return typeof value === "string" ? value : JSON.stringify(value);
}

/** The chips of a queue's features, in the order the list shows them. */
export function queueFeatureChips(queue: Pick<QueueRow, "durable" | "auto_delete" | "exclusive" | "arguments" | "policy">): FeatureChip[] {
  const chips: FeatureChip[] = [];
  if (queue.durable) chips.push({ text: "D", title: "durable" });
  if (queue.auto_delete) chips.push({ text: "AD", title: "auto-delete" });
  if (queue.exclusive) chips.push({ text: "Excl", title: "exclusive" });
  const args = queue.arguments ?? {};
  for (const [argument, chip, label] of argumentChips) {
    if (!Object.hasOwn(args, argument) || chips.some((shown) => shown.text === chip)) continue;
    chips.push({ text: chip, title: `${label}: ${valueText(args[argument])}` });
  }
  if (typeof queue.policy === "string" && queue.policy !== "") chips.push({ text: "Pol", title: `policy ${queue.policy}` });
  const others = Object.keys(args).filter((argument) => !knownArguments.has(argument)).length;
  if (others > 0) chips.push({ text: `args ${others}`, title: "other arguments" });
  return chips;
}

export type QueueTypeChoice = "all" | "classic" | "quorum" | "stream";

/** The local narrowing of a page. */
export interface QueueNarrowing {
  type: QueueTypeChoice;
  withMessages: boolean;
  withoutConsumers: boolean;
}

/** A queue's type, "classic" when the broker leaves it out. */
export const queueType = (queue: Pick<QueueRow, "type">): string => queue.type ?? "classic";

const positive = (value: unknown) => typeof value === "number" && value > 0;

/** Whether the narrowing hides any of a page's rows (the type counts unless it is "all"). */
export function narrowingActive(narrowing: QueueNarrowing): boolean {
  return narrowing.type !== "all" || narrowing.withMessages || narrowing.withoutConsumers;
}

/** The page's rows that pass the narrowing, in their order. */
export function narrowQueues<T extends QueueRow>(rows: readonly T[], narrowing: QueueNarrowing): readonly T[] {
  if (!narrowingActive(narrowing)) return rows;
  return rows.filter(
    (queue) =>
      (narrowing.type === "all" || queueType(queue) === narrowing.type) &&
      (!narrowing.withMessages || positive(queue.messages)) &&
      (!narrowing.withoutConsumers || queue.consumers === 0),
  );
}

/** The count strip's figure and scope. */
export function queueCountStrip(options: {
  narrowing: QueueNarrowing;
  shown: number;
  pageRows: number;
  filtered: number;
  total: number;
  filterText: string;
  vhost: string | null;
}): { count: number; scope: string | null } {
  const { narrowing, shown, pageRows, filtered, total, filterText, vhost } = options;
  if (narrowingActive(narrowing)) return { count: shown, scope: `of ${pageRows} on this page` };
  if (filterText.trim() !== "" && filtered < total) return { count: filtered, scope: `of ${total}` };
  return { count: filtered, scope: vhost === null ? null : `vhost ${vhost}` };
}

/** The sort a type choice implies: streams sort after the other types, so "stream" sorts descending. */
export function typeChoiceSort(type: QueueTypeChoice): { column: "type"; desc: boolean } | null {
  if (type === "stream") return { column: "type", desc: true };
  if (type === "classic") return { column: "type", desc: false };
  return null;
}

/** Names the way the confirmation of several lists them: the first five, then ", ..." when there are more. */
export function firstNames(names: readonly string[], shown = 5): string {
  const listed = names.slice(0, shown).join(", ");
  return names.length > shown ? `${listed}, ...` : listed;
}

/** The confirmation of deleting several queues. */
export function bulkDeleteConfirmation(names: readonly string[]): { title: string; message: string; confirmLabel: string } {
  return {
    title: `Delete ${names.length} queues`,
    message: `This deletes ${names.length} queues with their messages: ${firstNames(names)}.`,
    confirmLabel: "Delete",
  };
}

/** Whether the Delete key opens the purge dialog for this selection. */
export function purgeOnDelete(selected: readonly Pick<QueueRow, "type" | "messages_ready">[], readOnly: boolean): boolean {
  if (readOnly || selected.length !== 1) return false;
  const [queue] = selected;
  return queue.type !== "stream" && positive(queue.messages_ready);
}

/** Whether "Purge…" and "Move messages…" can act on a queue: not a stream, with ready messages. */
export const hasReadyMessages = (queue: Pick<QueueRow, "type" | "messages_ready">) =>
  queue.type !== "stream" && positive(queue.messages_ready);

/** A row's key: its virtual host and name joined by NUL. */
export const queueKey = (queue: Pick<QueueRow, "vhost" | "name">) => `${queue.vhost}\u0000${queue.name}`;
