// Small readers of the values the management API hands back in more than one shape. Plain logic.
import type { Tone } from "../../kit/tone";

/** Tags as a list: a list's non-empty strings, a comma-separated string's trimmed pieces, else none. */
export function parseTags(value: unknown): string[] {
  if (Array.isArray(value)) return value.filter((tag): tag is string => typeof tag === "string" && tag !== "");
  if (typeof value === "string") return splitTrimmed(value, /,/);
  return [];
}

/** The pieces of a text split at commas and line breaks, trimmed, empty ones dropped. */
export function splitUriLines(text: string): string[] {
  return splitTrimmed(text, /[,\r\n]/);
}

function splitTrimmed(text: string, separator: RegExp): string[] {
  return text
    .split(separator)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** A URI setting as a list: a non-empty string as one entry, a list's strings, anything else none. */
export function uriList(value: unknown): string[] {
  if (typeof value === "string") return value === "" ? [] : [value];
  if (Array.isArray(value)) return value.filter((entry): entry is string => typeof entry === "string");
  return [];
}

/** Whether an error text says that the object is not there. */
export function isNotFoundError(text: string): boolean {
  return /not\s*found|404/i.test(text);
}

/** The tone of a shovel's or a federation link's state. */
export function shovelStateTone(state: unknown): Tone {
  if (state === "running") return "ok";
  if (state === "starting") return "warn";
  if (state === "terminated" || state === "stopped") return "idle";
  return "crit";
}

const namedEntities: Readonly<Record<string, string>> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0" };

/**
 * The broker's text with its HTML character references read back: some of its refusals arrive
 * escaped for a web page ("&lt;&lt;\"x\"&gt;&gt;"), and a view shows them as plain text. Unknown
 * references stay as they are.
 */
export function plainBrokerText(text: string): string {
  return text.replace(/&(#[xX][0-9a-fA-F]{1,6}|#[0-9]{1,7}|[a-zA-Z]+);/g, (whole, reference: string) => {
    if (reference.startsWith("#")) {
      const hex = reference[1] === "x" || reference[1] === "X";
      const code = Number.parseInt(reference.slice(hex ? 2 : 1), hex ? 16 : 10);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
    }
    return namedEntities[reference] ?? whole;
  });
}

/** Whether a row stays under a filter: blank text keeps every row, else one of the values holds it. */
export function matchesFilter(filter: string, values: readonly (string | null | undefined)[]): boolean {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return true;
  return values.some((value) => typeof value === "string" && value.toLowerCase().includes(needle));
}
