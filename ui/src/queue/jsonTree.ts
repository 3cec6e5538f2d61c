// The texts of the JSON tree's lines.
import { isObject } from "./ownKeys";

/** A value that is not an object as one line: keywords, numbers as written, strings quoted. */
export function scalarText(value: unknown): string {
  if (value === null) return "null";
  if (typeof value === "string") return JSON.stringify(value);
  return String(value);
}

/** The entries of an object or array: [label, value], the label null for array elements. */
export function jsonEntries(value: Record<string, unknown> | unknown[]): [string | null, unknown][] {
  if (Array.isArray(value)) return value.map((item) => [null, item]);
  return Object.keys(value).map((key) => [key, value[key]]);
}

/** A closed object or array, such as [3 items] or {1 key}; an empty one as [] or {}. */
export function closedText(value: Record<string, unknown> | unknown[]): string {
  const count = Array.isArray(value) ? value.length : Object.keys(value).length;
  const [open, close] = Array.isArray(value) ? ["[", "]"] : ["{", "}"];
  if (count === 0) return `${open}${close}`;
  const noun = Array.isArray(value) ? "item" : "key";
  return `${open}${count} ${noun}${count === 1 ? "" : "s"}${close}`;
}

export const isJsonContainer = (value: unknown): value is Record<string, unknown> | unknown[] => isObject(value);
