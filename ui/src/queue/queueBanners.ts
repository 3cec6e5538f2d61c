// The notices at the top of a queue tab, each with the condition that raises it: what is wrong with
// the queue, in the order an operator should read them.
import { formatCompact, formatInt, formatPercent, formatRate } from "../kit/format";
import { countOf, isQuorum, isStream, membersDown, queueRates, queueSetting, type QueueObject } from "./queueObject";

/** The first dead-lettering most fetched messages share. */
export interface DeathSummary {
  queue: string;
  reason: string;
}

export interface QueueBanner {
  key: "state" | "members" | "no-consumers" | "outpacing" | "dead-letters" | "max-length";
  tone: "info" | "warn" | "crit";
  /** Shown bold, first. */
  bold: string;
  /** Follows the bold part as it stands (leading blank included). */
  text: string;
  /** The banner's button: switch to the consumers view, or replay every ready message. */
  action?: "consumers" | "replay-all";
}

function stateBanner(queue: QueueObject): QueueBanner | null {
  const { state } = queue;
  if (typeof state !== "string" || state === "running" || state === "idle") return null;
  return { key: "state", tone: "crit", bold: `Queue ${state}.`, text: " It may not accept or deliver messages until it recovers." };
}

function membersBanner(queue: QueueObject): QueueBanner | null {
  const down = membersDown(queue);
  if (down.length === 0) return null;
  const all = queue.members!.length;
  const majority = isQuorum(queue) && 2 * down.length >= all ? " Without a majority the queue can't accept messages." : "";
  return { key: "members", tone: "crit", bold: `${down.length} of ${all} members down.`, text: ` ${down.join(", ")}.${majority}` };
}

function consumerBanner(queue: QueueObject): QueueBanner | null {
  const ready = countOf(queue.messages_ready);
  const consumers = countOf(queue.consumers);
  const { publish, deliver } = queueRates(queue);
  if (consumers === 0 && ready > 0) {
    const arriving = publish > 0 ? `, ${formatRate(publish)} more arriving` : "";
    return { key: "no-consumers", tone: "crit", bold: "No consumers.", text: ` ${formatInt(ready)} messages are waiting${arriving}.` };
  }
  if (consumers > 0 && publish > 0 && publish > 1.2 * deliver && ready > 100) {
    const utilisation = typeof queue.consumer_utilisation === "number" ? ` at ${formatPercent(queue.consumer_utilisation)} utilisation` : "";
    const perHour = formatCompact((publish - deliver) * 3600);
    return {
      key: "outpacing",
      tone: "crit",
      bold: "Publishing outpaces delivery.",
      text: ` ${formatRate(publish)} in, ${formatRate(deliver)} out, ${formatInt(consumers)} consumers${utilisation}; about ${perHour} more messages per hour.`,
      action: "consumers",
    };
  }
  return null;
}

function deadLetterBanner(queue: QueueObject, summary: DeathSummary | null): QueueBanner | null {
  const ready = countOf(queue.messages_ready);
  if (ready === 0) return null;
  const text = summary
    ? ` Most came from ${summary.queue}, reason ${summary.reason}.`
    : " Peek them to see where they died and why, then replay or move them.";
  return { key: "dead-letters", tone: "warn", bold: `${formatInt(ready)} dead-lettered messages.`, text, action: "replay-all" };
}

function maxLengthBanner(queue: QueueObject): QueueBanner | null {
  const limit = queueSetting(queue, "x-max-length", "max-length");
  if (typeof limit !== "number" || countOf(queue.messages) < limit) return null;
  const overflow = queueSetting(queue, "x-overflow", "overflow") ?? "drop-head";
  const effect = overflow === "drop-head" ? "the oldest are dropped (or dead-lettered) as new ones arrive." : `overflow is ${String(overflow)}.`;
  return { key: "max-length", tone: "warn", bold: "At max length.", text: ` ${formatInt(countOf(queue.messages))} of ${formatInt(limit)} messages; ${effect}` };
}

export function queueBanners(queue: QueueObject, deadLetterMode: boolean, summary: DeathSummary | null): QueueBanner[] {
  const banners = [stateBanner(queue), membersBanner(queue)];
  if (!deadLetterMode && !isStream(queue)) banners.push(consumerBanner(queue));
  if (deadLetterMode) banners.push(deadLetterBanner(queue, summary));
  banners.push(maxLengthBanner(queue));
  return banners.filter((banner): banner is QueueBanner => banner !== null);
}
