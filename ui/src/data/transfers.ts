// Moving, replaying and discarding messages: what a transfer is asked to do, its outcome and its
// progress events.

export type TransferTarget =
  | { kind: "queue"; queue: string }
  | { kind: "exchange"; exchange: string; routingKey: string }
  /** The exchange and routing key of the message's first dead-lettering. */
  | { kind: "origin" }
  | { kind: "discard" };

export interface TransferInput {
  vhost: string;
  queue: string;
  /** Fingerprints of the messages to take; null takes every message, an empty list none. */
  select?: string[] | null;
  /** At most this many messages; used only without a selection. */
  limit?: number | null;
  target: TransferTarget;
}

export interface TransferResult {
  done: number;
  /** Seen but not selected; back on the source queue. */
  skipped: number;
  /** Could not be sent; back on the source queue. */
  failed: number;
  /** Selected but never met. */
  missing: number;
  cancelled: boolean;
}

/** Sent to every page for every running transfer; a listener keeps the events of its own `executionId`. */
export interface TransferProgressEvent {
  executionId: string;
  done: number;
  total: number;
}
