// What the Explorer's groups show of a virtual host's queue and exchange answers: the split into
// queues and streams, the counts, the "500+" rule and the notes under a list cut at 500.
import { listRows, pageInfo } from "../data/usePagedList";
import { finiteOrNull, queueProblem, type QueueRecord } from "../problems";

/** The most items one list request of the tree asks for. */
export const treePageSize = 500;

export interface TreeQueue extends QueueRecord {
  name: string;
}

export interface TreeExchange {
  name: string;
  type?: unknown;
}

export interface GroupList<T> {
  items: T[];
  /** The text at the group's right: the number of items loaded, or "500+". */
  countText: string;
  /** Shown under the items when the server holds more than the tree asked for. */
  note: string | null;
}

const named = <T extends { name?: unknown }>(rows: T[]) => rows.filter((row): row is T & { name: string } => typeof row.name === "string");

/** More than one page on the server: its `filtered_count` is above what was asked for. */
function serverCount(answer: unknown): number | null {
  const { filtered } = pageInfo(answer);
  return filtered > treePageSize ? filtered : null;
}

/** The Queues and Streams groups of one shared answer. The "500+" rule counts for the Queues group. */
export function queueGroups(answer: unknown): { queues: GroupList<TreeQueue>; streams: GroupList<TreeQueue> } {
  const rows = named(listRows<QueueRecord>(answer));
  const queues = rows.filter((row) => row.type !== "stream");
  const streams = rows.filter((row) => row.type === "stream");
  const more = serverCount(answer);
  return {
    queues: {
      items: queues,
      countText: more === null ? String(queues.length) : `${treePageSize}+`,
      note: more === null ? null : `First ${treePageSize} of ${more.toLocaleString("en-US")}; open the list for all`,
    },
    streams: {
      items: streams,
      countText: String(streams.length),
      // The streams were picked out of a cut list: there may be more.
      note: more === null ? null : `Streams among the first ${treePageSize} queues; open the list for all`,
    },
  };
}

const isSystemExchange = (name: string) => name === "" || name.startsWith("amq.");

/** The Exchanges group: the default exchange and the "amq." ones are left out. */
export function exchangeGroup(answer: unknown): GroupList<TreeExchange> {
  const items = named(listRows<TreeExchange>(answer)).filter((row) => !isSystemExchange(row.name));
  const more = serverCount(answer);
  return {
    items,
    countText: more === null ? String(items.length) : `${treePageSize}+`,
    note: more === null ? null : `First ${treePageSize} of ${more.toLocaleString("en-US")}; open the list for all`,
  };
}

/** The count a queue row shows: a stream's messages, else its ready messages (or messages when that is missing). */
export function queueRowCount(queue: QueueRecord): number | null {
  if (queue.type === "stream") return finiteOrNull(queue.messages);
  return finiteOrNull(queue.messages_ready) ?? finiteOrNull(queue.messages);
}

/** The tone of a queue row's count: its problem's severity, if any. */
export function queueRowTone(queue: QueueRecord): "crit" | "warn" | null {
  return queueProblem(queue)?.severity ?? null;
}
