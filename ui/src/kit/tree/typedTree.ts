// What the typed tree shows of a JSON value: its entries and the type tag of each value.

/** One entry of a list (its index as the name) or of an object (its key). */
export interface TreeEntry {
  name: string;
  value: unknown;
  /** True for a list item, whose name is its index. */
  isIndex: boolean;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A list's items with their indices, an object's keys and values in its order; nothing for a scalar. */
export function treeEntries(value: unknown): TreeEntry[] {
  if (Array.isArray(value)) return value.map((item, index) => ({ name: String(index), value: item, isIndex: true }));
  if (isObject(value)) return Object.entries(value).map(([name, item]) => ({ name, value: item, isIndex: false }));
  return [];
}

/** A list or an object, empty or not: shown as "[…]" or "{…}" instead of a scalar. */
export function isContainer(value: unknown): boolean {
  return Array.isArray(value) || isObject(value);
}

/** The small tag at the right of a row that names the value's type. */
export function typeTag(value: unknown): string {
  if (value === null || value === undefined) return "null";
  if (Array.isArray(value)) return `arr · ${value.length}`;
  if (isObject(value)) return `obj · ${Object.keys(value).length}`;
  if (typeof value === "number") return Number.isInteger(value) ? "int" : "num";
  if (typeof value === "boolean") return "bool";
  return "str";
}

/** Rows start expanded down to depth `open` − 2: `open` 1 shows only the top level. */
export function startsExpanded(depth: number, open: number): boolean {
  return depth < open - 1;
}

/** Strings longer than this carry their whole text as a tooltip, for when the row cuts them. */
export const tooltipAfter = 40;
