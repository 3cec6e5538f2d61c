// What the exchange view derives from an exchange and its bindings: the routing key it suggests to
// publish with, the rows' keys and texts, and the request that removes one binding. Plain logic.
import { apiPaths } from "../../data/apiPaths";
import type { DestructiveAction } from "../../shell/dialogs/confirmRequest";

/** A binding as the broker lists it. */
export interface BindingRow {
  source: string;
  vhost: string;
  destination: string;
  destination_type: string;
  routing_key: string;
  arguments?: Record<string, unknown>;
  /** The binding's key in the API's paths, as the broker gives it (already in its path form). */
  properties_key: string;
}

/** The sub-views of the exchange tab; any other value shows the overview. */
export type ExchangeSubView = "overview" | "bindings" | "publish";

export function exchangeSubView(view: string | null): ExchangeSubView {
  return view === "bindings" || view === "publish" ? view : "overview";
}

/** How the exchange view names an exchange: the default exchange is "(default)". */
export const exchangeViewName = (name: string) => (name === "" ? "(default)" : name);

/** Whether the exchange is the default exchange or an "amq." one, which can't be deleted. */
export const isSystemExchangeName = (name: string) => name === "" || name.startsWith("amq.");

/** The routing key the publish view starts with: the first outgoing binding's, wildcards made words on a topic exchange. */
export function suggestedRoutingKey(type: string | undefined, outgoing: readonly Pick<BindingRow, "routing_key">[]): string {
  const key = outgoing[0]?.routing_key ?? "";
  return type === "topic" ? key.replace(/[#*]/g, "test") : key;
}

/** A binding row's key: source, destination type, destination and properties key joined by NUL. */
export function bindingKey(binding: Pick<BindingRow, "source" | "destination_type" | "destination" | "properties_key">): string {
  return [binding.source, binding.destination_type, binding.destination, binding.properties_key].join("\u0000");
}

/**
 * The DELETE path of one binding. The properties key goes in exactly as the broker listed it: the
 * path encodes it once, which is the form the broker reads back. Decoding it first would address
 * another binding ("a+b" would become "a b") or none ("a~b").
 */
export function unbindPath(binding: Pick<BindingRow, "vhost" | "source" | "destination_type" | "destination" | "properties_key">): string {
  return apiPaths.binding(binding.vhost, binding.source, binding.destination_type, binding.destination, binding.properties_key);
}

/** The confirmation of removing a binding. */
export function unbindConfirmation(binding: Pick<BindingRow, "source" | "destination_type" | "destination" | "routing_key">): DestructiveAction {
  const source = binding.source === "" ? "(default)" : binding.source;
  const key = binding.routing_key === "" ? "" : ` (routing key ${binding.routing_key})`;
  return {
    title: "Remove binding",
    message: `Unbind ${source} from ${binding.destination_type} ${binding.destination}${key}? Messages stop flowing through it.`,
    confirmLabel: "Unbind",
  };
}

/** A binding's arguments as JSON text, or null when it has none. */
export function argumentsText(args: Record<string, unknown> | undefined): string | null {
  return args && Object.keys(args).length > 0 ? JSON.stringify(args) : null;
}

/** The keys to refresh after a change to an exchange or its bindings. */
export function exchangeRefreshKeys(connectionId: string, vhost: string, name: string): string[] {
  return [`${connectionId}:exchange:${vhost}:${name}`, `${connectionId}:exchanges`, `${connectionId}:publish-routing`, `${connectionId}:topology`];
}
