// What the publish and move dialogs read from their context's `data`: each key only when it has the
// right type, so a caller's mistake falls back to the default instead of reaching a form.
import type { MessageProperties } from "../views/publish";
import { isPlainRecord, ownValue } from "./ownKeys";

export type MoveTarget = "queue" | "exchange" | "origin";

export interface MoveDialogData {
  target: MoveTarget;
  /** Fingerprints of the chosen messages; empty when none were given. */
  select: string[];
  queue: string;
  exchange: string;
  routingKey: string;
}

export interface PublishDialogData {
  exchange?: string;
  routingKey?: string;
  payload?: string;
  properties?: MessageProperties;
}

const textOf = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

function entries(data: unknown): Record<string, unknown> {
  return isPlainRecord(data) ? data : {};
}

export function moveDialogData(data: unknown): MoveDialogData {
  const given = entries(data);
  const target = ownValue(given, "target");
  const select = ownValue(given, "select");
  return {
    target: target === "exchange" || target === "origin" ? target : "queue",
    select: Array.isArray(select) && select.every((entry) => typeof entry === "string") ? select : [],
    queue: textOf(ownValue(given, "queue")) ?? "",
    exchange: textOf(ownValue(given, "exchange")) ?? "",
    routingKey: textOf(ownValue(given, "routingKey")) ?? "",
  };
}

export function publishDialogData(data: unknown): PublishDialogData {
  const given = entries(data);
  const properties = ownValue(given, "properties");
  return {
    exchange: textOf(ownValue(given, "exchange")),
    routingKey: textOf(ownValue(given, "routingKey")),
    payload: textOf(ownValue(given, "payload")),
    properties: isPlainRecord(properties) ? (properties as MessageProperties) : undefined,
  };
}
