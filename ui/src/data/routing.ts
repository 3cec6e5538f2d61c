// Predicts, without asking the broker, which queues a message reaches: the broker's rules for the
// direct, fanout, topic and headers exchange types and for exchange-to-exchange bindings, applied to
// the exchange and binding lists the management API returns. Alternate exchanges, plug-in exchange
// types (routed like direct) and queue limits are not known here. No state.

/** An exchange as the management API lists it; only these fields are read. */
export interface RoutingExchange {
  name: string;
  type: string;
}

/** A binding as the management API lists it; only these fields are read. */
export interface RoutingBinding {
  /** The empty text for the default exchange. */
  source: string;
  destination: string;
  /** "queue" or "exchange". */
  destination_type: string;
  routing_key: string;
  arguments?: Record<string, unknown> | null;
}

/** Message headers: a header name to a text, number or boolean value. */
export type MessageHeaders = Readonly<Record<string, string | number | boolean>>;

/** One queue the message reaches and the bindings followed to it, from the start exchange on. */
export interface Route<B extends RoutingBinding = RoutingBinding> {
  queue: string;
  /** The last binding binds the queue. */
  via: B[];
}

/** The words of a topic text: the empty text has none; any other splits at every dot, empty words kept. */
function topicWords(text: string): string[] {
  return text === "" ? [] : text.split(".");
}

/**
 * Whether a topic binding pattern matches a routing key: "*" is exactly one word, "#" zero or more.
 * As in the broker, the empty key has no words, so "#" and the empty pattern match it and "*" does not.
 */
export function topicMatches(pattern: string, key: string): boolean {
  const patternWords = topicWords(pattern);
  const keyWords = topicWords(key);
  // Positions already found not to match; "#" otherwise retries the same pairs over and over.
  const failed = new Set<number>();
  const width = keyWords.length + 1;

  const matchFrom = (p: number, k: number): boolean => {
    if (failed.has(p * width + k)) return false;
    let matched: boolean;
    if (p === patternWords.length) {
      matched = k === keyWords.length;
    } else if (patternWords[p] === "#") {
      matched = false;
      for (let next = k; next <= keyWords.length && !matched; next += 1) matched = matchFrom(p + 1, next);
    } else {
      matched =
        k < keyWords.length && (patternWords[p] === "*" || patternWords[p] === keyWords[k]) && matchFrom(p + 1, k + 1);
    }
    if (!matched) failed.add(p * width + k);
    return matched;
  };
  return matchFrom(0, 0);
}

/** The broker's equality of a binding argument and a header: one kind, one value (1 equals 1.0). */
function sameValue(argument: unknown, header: unknown): boolean {
  const kind = typeof argument;
  if (kind !== typeof header) return false;
  if (kind === "number" || kind === "string" || kind === "boolean") return argument === header;
  return false;
}

/**
 * Whether a headers binding's arguments match the message headers: "x-match" "all" (the default) needs
 * every considered argument present with an equal value, "any" one of them; arguments named "x-…"
 * count only in the "-with-x" modes.
 */
export function headersMatch(bindingArguments: Readonly<Record<string, unknown>>, headers: MessageHeaders): boolean {
  const mode = typeof bindingArguments["x-match"] === "string" ? (bindingArguments["x-match"] as string) : "all";
  const withX = mode.endsWith("-with-x");
  const anyMode = mode.startsWith("any");
  let considered = 0;
  let matched = 0;
  for (const [name, value] of Object.entries(bindingArguments)) {
    if (name === "x-match") continue;
    if (name.startsWith("x-") && !withX) continue;
    considered += 1;
    if (Object.prototype.hasOwnProperty.call(headers, name) && sameValue(value, headers[name])) matched += 1;
  }
  return anyMode ? matched > 0 : matched === considered;
}

/** Whether one binding of an exchange of `type` takes a message with this key and these headers. */
export function bindingMatches(type: string, binding: RoutingBinding, key: string, headers: MessageHeaders): boolean {
  switch (type) {
    case "fanout":
      return true;
    case "topic":
      return topicMatches(binding.routing_key, key);
    case "headers":
      return headersMatch(binding.arguments ?? {}, headers);
    default:
      // Direct, and plug-in types this module does not know.
      return binding.routing_key === key;
  }
}

interface Walk<B extends RoutingBinding> {
  routes: Route<B>[];
  /** Every exchange entered, the start exchange first. */
  exchanges: string[];
}

function walk<B extends RoutingBinding>(
  exchange: string,
  key: string,
  headers: MessageHeaders,
  bindings: readonly B[],
  exchanges: readonly RoutingExchange[],
): Walk<B> {
  const types = new Map(exchanges.map((entry) => [entry.name, entry.type]));
  const bySource = new Map<string, B[]>();
  for (const binding of bindings) {
    const list = bySource.get(binding.source);
    if (list) list.push(binding);
    else bySource.set(binding.source, [binding]);
  }

  const routes: Route<B>[] = [];
  const reached = new Set<string>();
  const entered = new Set<string>();
  const visit = (name: string, path: B[], visited: ReadonlySet<string>) => {
    const type = name === "" ? "direct" : types.get(name);
    if (type === undefined || visited.has(name)) return;
    entered.add(name);
    const onPath = new Set(visited).add(name);
    for (const binding of bySource.get(name) ?? []) {
      if (!bindingMatches(type, binding, key, headers)) continue;
      const via = [...path, binding];
      if (binding.destination_type === "exchange") {
        visit(binding.destination, via, onPath);
      } else if (!reached.has(binding.destination)) {
        reached.add(binding.destination);
        routes.push({ queue: binding.destination, via });
      }
    }
  };
  visit(exchange, [], new Set());
  return { routes, exchanges: [...entered] };
}

/**
 * The queues a message published to `exchange` reaches, each with the bindings followed to it, depth
 * first in binding order. A queue reached twice keeps its first route; an exchange is not entered twice
 * on one path (so cycles end) but is on each of two paths. An exchange missing from `exchanges` routes
 * nowhere; the default exchange (empty name) is direct and needs no entry, and routes through the
 * bindings listed with an empty source.
 */
export function routeMessage<B extends RoutingBinding>(
  exchange: string,
  key: string,
  headers: MessageHeaders,
  bindings: readonly B[],
  exchanges: readonly RoutingExchange[],
): Route<B>[] {
  return walk(exchange, key, headers, bindings, exchanges).routes;
}

/** An exchange with what may give it an alternate exchange: its arguments and its policy. */
export interface AlternateSource extends RoutingExchange {
  arguments?: Record<string, unknown> | null;
  policy?: string | null;
}

/** Whether the exchange names an alternate exchange, or has a policy that may name one. */
export function mayHaveAlternate(exchange: AlternateSource): boolean {
  const named = exchange.arguments?.["alternate-exchange"];
  return (typeof named === "string" && named !== "") || (typeof exchange.policy === "string" && exchange.policy !== "");
}

/**
 * Whether a message this module routes nowhere may still reach a queue through an alternate exchange,
 * which is not followed here: the start exchange, or one the message passes through, may have one.
 */
export function alternateMayRoute(
  exchange: string,
  key: string,
  headers: MessageHeaders,
  bindings: readonly RoutingBinding[],
  exchanges: readonly AlternateSource[],
): boolean {
  const byName = new Map(exchanges.map((entry) => [entry.name, entry]));
  return walk(exchange, key, headers, bindings, exchanges).exchanges.some((name) => {
    const entry = byName.get(name);
    return entry !== undefined && mayHaveAlternate(entry);
  });
}

/** The text that shows a binding's key on an exchange of `type`. */
export function bindingKeyLabel(binding: Pick<RoutingBinding, "routing_key">, type: string | undefined): string {
  if (type === "fanout") return "(fanout)";
  if (type === "headers") return "(headers)";
  if (binding.routing_key === "") return '""';
  return binding.routing_key;
}
