// The move and replay dialog's rules: how many messages, what blocks the start, the request it sends
// and its texts.
import type { TransferInput } from "../data/transfers";
import { formatInt } from "../kit/format";
import type { MoveTarget } from "./dialogData";
import { readsAsNumber } from "./readsAsNumber";

export type MoveScope = "selected" | "all" | "first";

export interface MoveChoice {
  target: MoveTarget;
  scope: MoveScope;
  /** The "First N" text as typed. */
  firstText: string;
  destination: string;
  exchange: string;
  routingKey: string;
}

/**
 * N of "First N": the text as a number rounded down, at least 1; a text that reads as no finite number
 * (empty, letters, "Infinity", "1e999") counts as 1, so a limit is always sent.
 */
export function firstCount(text: string): number {
  const number = readsAsNumber(text) ?? 0;
  return Math.max(1, Math.floor(number));
}

/** How many messages the choice moves; undefined while the ready count is unknown. */
export function moveCount(choice: MoveChoice, selected: number, ready: number | undefined): number | undefined {
  if (choice.scope === "selected") return selected;
  if (choice.scope === "first") return firstCount(choice.firstText);
  return ready;
}

export interface MoveState {
  readOnly: boolean;
  amqp: boolean;
  running: boolean;
  source: string;
}

/** Why the start button is disabled, or null; a sentence only where the form doesn't already show why. */
export function moveBlock(choice: MoveChoice, state: MoveState): string | null {
  if (state.readOnly) return "This connection is read-only.";
  if (state.running) return "A transfer is running.";
  if (!state.amqp && !(choice.target === "queue" && choice.scope === "all")) return "AMQP is off for this connection.";
  if (choice.target === "queue" && choice.destination === "") return "Choose a destination queue.";
  if (choice.target === "exchange" && choice.exchange === "" && choice.routingKey === "") return "Give an exchange or a routing key.";
  // The default exchange routes by queue name: this would put every message back where it was,
  // and the transfer would report them as moved.
  if (choice.target === "exchange" && choice.exchange === "" && choice.routingKey === state.source) {
    return `That sends the messages back to ${state.source}`;
  }
  return null;
}

/** The request of a transfer started with AMQP. */
export function moveInput(vhost: string, source: string, choice: MoveChoice, select: readonly string[]): TransferInput {
  const target: TransferInput["target"] =
    choice.target === "queue"
      ? { kind: "queue", queue: choice.destination }
      : choice.target === "exchange"
        ? { kind: "exchange", exchange: choice.exchange, routingKey: choice.routingKey }
        : { kind: "origin" };
  return {
    vhost,
    queue: source,
    target,
    select: choice.scope === "selected" ? [...select] : null,
    limit: choice.scope === "first" ? firstCount(choice.firstText) : null,
  };
}

export const moveVerb = (target: MoveTarget) => (target === "origin" ? "replayed" : "moved");
const action = (target: MoveTarget) => (target === "origin" ? "Replay" : "Move");

export const moveTitle = (target: MoveTarget, source: string) => `${action(target)} messages from ${source}`;
export const moveLabel = (target: MoveTarget, source: string) => `${action(target)} from ${source}`;

/** The start button: "Move 3 messages", "Replay 1 message", "Move all messages". */
export function moveButtonText(target: MoveTarget, count: number | undefined): string {
  const amount = count === undefined ? "all" : formatInt(count);
  return `${action(target)} ${amount} ${count === 1 ? "message" : "messages"}`;
}

/** The share of the bar a running transfer fills, 0 to 1. */
export function progressShare(done: number, total: number): number {
  return total > 0 ? Math.min(1, done / total) : 0;
}
