// The banners at the top of the overview: critical node problems and dead letters waiting. Plain
// logic, no React.
import { formatInt } from "../../kit/format";
import { finiteOrNull, isDeadLetterName, type Problem, type QueueRecord } from "../../problems";

/** A node problem's banner: the node's name in bold, then " · {title}. {detail}.". */
export function nodeBannerText(problem: Pick<Problem, "title" | "detail">): string {
  return ` · ${problem.title}. ${problem.detail}.`;
}

/** The node problems among a cluster's problems. */
export const nodeProblemsOf = (problems: readonly Problem[]) => problems.filter((problem) => problem.target.kind === "nodes");

/** The dead-letter banner: the summed ready count, the queues and the first to open. */
export interface DeadLetterBanner {
  /** "{} messages in {} dead-letter queues." */
  summary: string;
  /** The first three names, then ", ..." when there are more. */
  names: string;
  first: { vhost: string; name: string };
}

/** The banner of dead-letter queues holding ready messages, or null when none does. */
export function deadLetterBanner(queues: readonly QueueRecord[], named = 3): DeadLetterBanner | null {
  const waiting = queues.filter(
    (queue) =>
      queue.type !== "stream" &&
      typeof queue.name === "string" &&
      isDeadLetterName(queue.name) &&
      (finiteOrNull(queue.messages_ready) ?? 0) > 0,
  );
  if (waiting.length === 0) return null;
  const ready = waiting.reduce((sum, queue) => sum + (finiteOrNull(queue.messages_ready) ?? 0), 0);
  const names = waiting.slice(0, named).map((queue) => String(queue.name)).join(", ");
  const more = waiting.length > named ? ", ..." : "";
  const noun = waiting.length === 1 ? "queue" : "queues";
  return {
    summary: `${formatInt(ready)} messages in ${waiting.length} dead-letter ${noun}.`,
    names: `${names}${more}`,
    first: { vhost: String(waiting[0].vhost ?? ""), name: String(waiting[0].name) },
  };
}

/** Queues holding ready messages without a consumer (streams aside). */
export function queuesWithoutConsumers(queues: readonly QueueRecord[]): number {
  return queues.filter(
    (queue) => queue.type !== "stream" && (finiteOrNull(queue.messages_ready) ?? 0) > 0 && !((finiteOrNull(queue.consumers) ?? 0) > 0),
  ).length;
}
