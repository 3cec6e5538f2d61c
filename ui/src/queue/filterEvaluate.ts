// Whether a message's filter record passes one clause: the path resolved on the record, then the
// value compared. Nothing here throws or runs a regular expression.
import type { FilterRecord } from "./messageRow";
import type { FilterClause, FilterValue } from "./messageFilter";
import { isObject } from "./ownKeys";
import { readsAsNumber } from "./readsAsNumber";
import { compactJson } from "./jsonText";

/** The worker's verdicts on the regular-expression clauses of one record, in clause order. */
export type RegexVerdicts = readonly boolean[];

const scalarRoots = new Set(["routing_key", "exchange", "redelivered", "offset"]);

/**
 * The segments looked up in a value. At each level the longest run of segments that, joined by ".",
 * is an own key wins, so a header named x.y is found by headers.x.y; a longer key whose rest finds
 * nothing gives way to shorter ones, down to one segment. Memoised by value and position, since keys
 * with dots could otherwise make the search exponential.
 */
export function lookupSegments(value: unknown, segments: readonly string[]): unknown {
  const memo = new Map<unknown, Map<number, unknown>>();
  const lookup = (current: unknown, start: number): unknown => {
    if (start === segments.length) return current;
    if (!isObject(current)) return undefined;
    let known = memo.get(current);
    if (known === undefined) {
      known = new Map();
      memo.set(current, known);
    } else if (known.has(start)) {
      return known.get(start);
    }
    let found: unknown = undefined;
    for (let end = segments.length; end > start; end -= 1) {
      const key = end - start === 1 ? segments[start] : segments.slice(start, end).join(".");
      if (!Object.hasOwn(current, key)) continue;
      const result = lookup(current[key], end);
      if (result !== undefined || end - start === 1) {
        found = result;
        break;
      }
    }
    known.set(start, found);
    return found;
  };
  return lookup(value, 0);
}

/** The value a clause's path names on a record; undefined when there is none. */
export function resolvePath(record: FilterRecord, path: readonly string[]): unknown {
  const [root, ...rest] = path;
  if (scalarRoots.has(root)) return rest.length === 0 ? record[root as keyof FilterRecord] : undefined;
  if (root === "headers") return lookupSegments(record.headers, rest);
  if (root === "properties") return lookupSegments(record.properties, rest);
  if (root === "payload") return rest.length === 0 ? record.payloadText : lookupSegments(record.payload, rest);
  return undefined;
}

/** The number a value stands for: a number as is, a text that reads as one; else undefined. */
export function numericReading(value: unknown): number | undefined {
  if (typeof value === "number") return value;
  if (typeof value === "string") return readsAsNumber(value);
  return undefined;
}

/** A value as text: "" for nothing, compact JSON for objects; null when it can't be written. */
export function textReading(value: unknown): string | null {
  if (value === null || value === undefined) return "";
  if (typeof value === "object") return compactJson(value);
  return String(value);
}

/** Equality of a resolved value and a clause's; null when the value can't be written as text to compare. */
function equal(actual: unknown, expected: FilterValue): boolean | null {
  if (expected === null) return actual === null || actual === undefined;
  if (actual === undefined) return false;
  const a = numericReading(actual);
  const b = numericReading(expected);
  if (a !== undefined && b !== undefined) return a === b;
  const text = textReading(actual);
  return text === null ? null : text === textReading(expected);
}

function ordered(actual: unknown, expected: FilterValue, op: FilterClause["op"]): boolean {
  if (actual === null || actual === undefined) return false;
  const a = numericReading(actual);
  const b = numericReading(expected);
  let order: number;
  if (a !== undefined && b !== undefined) {
    order = a < b ? -1 : a > b ? 1 : 0;
  } else if (typeof expected === "string") {
    const text = textReading(actual);
    if (text === null) return false;
    order = text < expected ? -1 : text > expected ? 1 : 0;
  } else {
    return false;
  }
  if (op === ">") return order > 0;
  if (op === ">=") return order >= 0;
  if (op === "<") return order < 0;
  return order <= 0;
}

/**
 * The text a regular-expression clause is matched against, or null when the clause fails whatever the
 * expression: the path names nothing, or its value can't be written as text.
 */
export function regexSubject(clause: FilterClause, record: FilterRecord): string | null {
  const value = resolvePath(record, clause.path);
  return value === undefined ? null : textReading(value);
}

/** `regexVerdict` is the worker's answer for a regular-expression clause. */
export function clauseHolds(clause: FilterClause, record: FilterRecord, regexVerdict?: boolean): boolean {
  const actual = resolvePath(record, clause.path);
  switch (clause.op) {
    case "=":
      return equal(actual, clause.value) === true;
    case "!=":
      return equal(actual, clause.value) === false;
    case "~": {
      if (actual === undefined) return false;
      if (clause.value instanceof RegExp) return regexVerdict === true;
      const text = textReading(actual);
      const part = textReading(clause.value);
      return text !== null && part !== null && text.includes(part);
    }
    default:
      return ordered(actual, clause.value, clause.op);
  }
}
