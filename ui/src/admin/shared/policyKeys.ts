// The settings a policy definition knows, and how a typed value, a definition and a pattern are read.
// Plain logic.

export type PolicyKeyType = "number" | "string" | "enum" | "json";

export interface PolicyKey {
  key: string;
  type: PolicyKeyType;
  /** The choices of an enum key, the first one the default of a new row. */
  options?: readonly string[];
  hint?: string;
  /** Operator policies accept it too. */
  operator: boolean;
}

const key = (name: string, type: PolicyKeyType, operator: boolean, extra: { options?: string[]; hint?: string } = {}): PolicyKey => ({
  key: name,
  type,
  operator,
  ...extra,
});

/** The known keys, in the order they are offered; the first nine are all an operator policy accepts. */
export const policyKeys: readonly PolicyKey[] = [
  key("message-ttl", "number", true, { hint: "ms" }),
  key("expires", "number", true, { hint: "ms idle before the queue is deleted" }),
  key("max-length", "number", true, { hint: "messages" }),
  key("max-length-bytes", "number", true, { hint: "bytes" }),
  key("max-in-memory-length", "number", true),
  key("max-in-memory-bytes", "number", true),
  key("overflow", "enum", true, { options: ["drop-head", "reject-publish", "reject-publish-dlx"] }),
  key("delivery-limit", "number", true, { hint: "quorum queues" }),
  key("target-group-size", "number", true, { hint: "quorum queues" }),
  key("dead-letter-exchange", "string", false),
  key("dead-letter-routing-key", "string", false),
  key("dead-letter-strategy", "enum", false, { options: ["at-most-once", "at-least-once"] }),
  key("queue-mode", "enum", false, { options: ["default", "lazy"] }),
  key("queue-version", "number", false, { hint: "classic queues: 1 or 2" }),
  key("queue-leader-locator", "enum", false, { options: ["client-local", "balanced"] }),
  key("initial-cluster-size", "number", false),
  key("ha-mode", "enum", false, { options: ["all", "exactly", "nodes"] }),
  key("ha-params", "json", false, { hint: "number or list of nodes" }),
  key("ha-sync-mode", "enum", false, { options: ["automatic", "manual"] }),
  key("ha-promote-on-shutdown", "enum", false, { options: ["when-synced", "always"] }),
  key("ha-promote-on-failure", "enum", false, { options: ["when-synced", "always"] }),
  key("federation-upstream", "string", false),
  key("federation-upstream-set", "string", false, { hint: "name or all" }),
  key("alternate-exchange", "string", false),
  key("max-age", "string", false, { hint: "streams: 7D, 12h, 30m" }),
  key("stream-max-segment-size-bytes", "number", false),
  key("stream-filter-size-bytes", "number", false),
];

/** The known key of that exact name. */
export function findPolicyKey(name: string): PolicyKey | undefined {
  return policyKeys.find((entry) => entry.key === name);
}

/** A definition value as text: a string as it is, anything else as JSON. */
export function policyValueText(value: unknown): string {
  return typeof value === "string" ? value : (JSON.stringify(value) ?? String(value));
}

/** A definition as one line, "key=value, key=value"; empty for none. */
export function definitionText(definition: Record<string, unknown> | null | undefined): string {
  if (!definition) return "";
  return Object.entries(definition)
    .map(([name, value]) => `${name}=${policyValueText(value)}`)
    .join(", ");
}

/**
 * The value a typed text stands for under a key: text for string and enum keys (as typed), a number
 * for number keys when it reads as one, JSON for the others when it parses; else the text as typed.
 */
export function parsePolicyValue(name: string, text: string): unknown {
  const known = findPolicyKey(name);
  const trimmed = text.trim();
  if (known?.type === "string" || known?.type === "enum") return text;
  if (known?.type === "number") {
    const value = Number(trimmed);
    return trimmed === "" || Number.isNaN(value) ? text : value;
  }
  try {
    return JSON.parse(trimmed) as unknown;
  } catch {
    return text;
  }
}

/** Whether the interface can compile the pattern; the broker's dialect may still take one it can't. */
export function compiles(pattern: string): boolean {
  return compile(pattern) !== null;
}

function compile(pattern: string): RegExp | null {
  try {
    return new RegExp(pattern);
  } catch {
    return null;
  }
}

export interface PreviewQueue {
  name: string;
  type?: string;
}

export interface PolicyMatches {
  queues: string[];
  exchanges: string[];
  /** The pattern does not compile here, so nothing could be tested. */
  invalid: boolean;
}

const queueTypeOf: Readonly<Record<string, string>> = { classic_queues: "classic", quorum_queues: "quorum", streams: "stream" };

/** The queues and exchanges a policy's pattern finds (an unanchored search), by what it applies to. */
export function policyMatches(
  pattern: string,
  applyTo: string,
  queues: readonly PreviewQueue[],
  exchanges: readonly { name: string }[],
): PolicyMatches {
  const expression = compile(pattern);
  if (expression === null) return { queues: [], exchanges: [], invalid: true };
  const found = (name: string) => expression.test(name);
  const everyQueue = applyTo === "all" || applyTo === "queues";
  const onlyType = queueTypeOf[applyTo];
  const queueNames = queues
    .filter((queue) => everyQueue || (onlyType !== undefined && queue.type === onlyType))
    .map((queue) => queue.name)
    .filter(found);
  const exchangeNames =
    applyTo === "all" || applyTo === "exchanges"
      ? exchanges.map((exchange) => exchange.name).filter((name) => name !== "" && found(name))
      : [];
  return { queues: queueNames, exchanges: exchangeNames, invalid: false };
}
