// The checks and request bodies shared by the dialogs that create and delete queues, exchanges and
// bindings. No React.

/** The virtual host a create dialog works in: the chosen one, else "/" when listed, else the first. */
export function effectiveVhost(chosen: string | null | undefined, names: readonly string[]): string {
  if (chosen) return chosen;
  if (names.includes("/")) return "/";
  return [...names].sort()[0] ?? "";
}

/** The first problem with a new object's name, or null; `what` is "queue" or "exchange". */
export function newNameError(name: string, vhost: string, what: "queue" | "exchange"): string | null {
  if (name === "") return `Give the ${what} a name.`;
  if (vhost === "") return "Pick a virtual host.";
  if (name.startsWith("amq.")) return "Names starting with amq. are reserved by the broker.";
  return null;
}

/** "An exchange named … already exists in …." or the queue's text. */
export function existsText(what: "queue" | "exchange", name: string, vhost: string): string {
  return `${what === "queue" ? "A queue" : "An exchange"} named ${name} already exists in ${vhost}.`;
}

export const defaultExchangeTypes: readonly string[] = ["direct", "fanout", "topic", "headers"];

/** The types the broker offers, in its order, or the four built-in ones when it lists none. */
export function offeredExchangeTypes(overview: { exchange_types?: { name: string; enabled?: boolean }[] } | null | undefined): string[] {
  const listed = (overview?.exchange_types ?? []).filter((entry) => entry.enabled === true).map((entry) => entry.name);
  return listed.length > 0 ? listed : [...defaultExchangeTypes];
}

export interface ExchangeBody {
  type: string;
  durable: boolean;
  auto_delete: boolean;
  internal: boolean;
  arguments: Record<string, unknown>;
}

export function createExchangeBody(
  type: string,
  flags: { durable: boolean; autoDelete: boolean; internal: boolean },
  alternate: string,
): ExchangeBody {
  const name = alternate.trim();
  return {
    type,
    durable: flags.durable,
    auto_delete: flags.autoDelete,
    internal: flags.internal,
    arguments: name !== "" ? { "alternate-exchange": name } : {},
  };
}

/** The default exchange and the amq.* ones belong to the broker. */
export function isBuiltInExchange(name: string): boolean {
  return name === "" || name.startsWith("amq.");
}

export type BindingArgumentType = "string" | "number" | "boolean";

/** One argument (or header to match) of the binding dialog. */
export interface BindingArgumentRow {
  id: number;
  key: string;
  value: string;
  type: BindingArgumentType;
}

// Shared by every binding dialog of the page.
let lastBindingRowId = 0;

export function newBindingRow(): BindingArgumentRow {
  lastBindingRowId += 1;
  return { id: lastBindingRowId, key: "", value: "", type: "string" };
}

/** The row after its type changed: a boolean starts at "true", leaving boolean clears the value. */
export function withBindingType(row: BindingArgumentRow, type: BindingArgumentType): BindingArgumentRow {
  if (type === row.type) return row;
  if (type === "boolean") return { ...row, type, value: "true" };
  if (row.type === "boolean") return { ...row, type, value: "" };
  return { ...row, type };
}

export const xMatchValues = ["all", "any", "all-with-x", "any-with-x"] as const;

export type BindingArguments = { ok: true; arguments: Record<string, unknown> } | { ok: false; error: string };

/** The binding's arguments: "x-match" first for a headers source, then the rows with a key, as typed. */
export function bindingArguments(rows: readonly BindingArgumentRow[], headersSource: boolean, xMatch: string): BindingArguments {
  const args: Record<string, unknown> = {};
  if (headersSource) args["x-match"] = xMatch;
  for (const row of rows) {
    if (row.key.trim() === "") continue;
    if (row.type === "number") {
      const value = row.value.trim() === "" ? NaN : Number(row.value);
      if (!Number.isFinite(value)) return { ok: false, error: `Argument "${row.key}" is not a number` };
      args[row.key] = value;
    } else if (row.type === "boolean") {
      args[row.key] = row.value === "true";
    } else {
      args[row.key] = row.value;
    }
  }
  return { ok: true, arguments: args };
}

/** Fanout and headers exchanges route without a key, so their bindings carry none. */
export function takesRoutingKey(sourceType: string | undefined): boolean {
  return sourceType !== "fanout" && sourceType !== "headers";
}

export interface BindingForm {
  readOnly: boolean;
  vhost: string;
  source: string;
  destination: string;
}

/** Why the binding can't be added yet, or null. */
export function bindingBlockingReason({ readOnly, vhost, source, destination }: BindingForm): string | null {
  if (readOnly) return "This connection is read-only.";
  if (vhost === "") return "Choose a virtual host.";
  if (source === "") return "Choose a source exchange.";
  if (destination.trim() === "") return "Choose a destination.";
  return null;
}

export function bindingBody(sourceType: string | undefined, routingKey: string, args: Record<string, unknown>) {
  return { routing_key: takesRoutingKey(sourceType) ? routingKey : "", arguments: args };
}
