// Query parameters of management API requests.

export type QueryParams = Readonly<Record<string, string | number | boolean | null | undefined>>;

/**
 * The path with the given parameters appended in their order, skipping null, absent and empty values.
 * Values are URI-component encoded; keys are the API's own names and go in as they are.
 */
export function withQuery(path: string, params?: QueryParams | null): string {
  if (!params) return path;
  const pairs = Object.entries(params)
    .filter(([, value]) => value !== null && value !== undefined && value !== "")
    .map(([key, value]) => `${key}=${encodeURIComponent(String(value))}`);
  if (pairs.length === 0) return path;
  return `${path}${path.includes("?") ? "&" : "?"}${pairs.join("&")}`;
}

// A type rather than an interface, so it passes as `QueryParams` to `withQuery`.
export type HistoryParams = {
  lengths_age: number;
  lengths_incr: number;
  msg_rates_age: number;
  msg_rates_incr: number;
  data_rates_age: number;
  data_rates_incr: number;
};

/** Asks a GET of one object for sample histories over `age` seconds, one sample every `increment`. */
export function historyParams(age = 600, increment = 10): HistoryParams {
  return {
    lengths_age: age,
    lengths_incr: increment,
    msg_rates_age: age,
    msg_rates_incr: increment,
    data_rates_age: age,
    data_rates_incr: increment,
  };
}

// The characters that make a list filter a regular expression; a dot alone does not, so names such
// as "orders.v1" stay plain text.
const patternCharacters = /[\^$*+?()[\]{}|\\]/;

/** The name filter parameters of a list request: none for blank text, a pattern when it looks like one. */
export function filterQuery(text: string): QueryParams {
  const name = text.trim();
  if (name === "") return {};
  return patternCharacters.test(name) ? { name, use_regex: true } : { name };
}
