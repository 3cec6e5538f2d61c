// The "where" language of the messages panel: clauses of path, operator and value joined by "and",
// such as payload.amount.value > 100 and headers.x-first-death-reason = rejected. Parsing answers the
// clauses and a test; every failure is one of the texts below, never an exception.
import { clauseHolds, type RegexVerdicts } from "./filterEvaluate";
import { splitClauses } from "./filterSplit";
import type { FilterRecord } from "./messageRow";
import { readsAsNumber } from "./readsAsNumber";

export type FilterOperator = "=" | "!=" | ">" | ">=" | "<" | "<=" | "~";

export type FilterValue = string | number | boolean | null | RegExp;

export interface FilterClause {
  path: string[];
  op: FilterOperator;
  value: FilterValue;
}

export interface ParsedFilter {
  ok: true;
  clauses: FilterClause[];
  /**
   * Whether the record passes every clause. Regular expressions are never run here: a clause with one
   * takes its verdict from `regexVerdicts` (one per such clause, in clause order, as the filter worker
   * answers them) and fails without it. `runMessageFilter` supplies them.
   */
  test: (record: FilterRecord, regexVerdicts?: RegexVerdicts) => boolean;
}

export type FilterResult = ParsedFilter | { ok: false; error: string };

export const filterRoots = ["routing_key", "exchange", "redelivered", "offset", "headers", "properties", "payload"] as const;

const example = "e.g. payload.amount.value > 100";
// Operators in the order they are tried, so "!=" is not read as "!" and "=".
const clauseShape = /^([A-Za-z0-9_.-]+)\s*(!=|>=|<=|=|>|<|~)\s*([\s\S]+)$/;
const regexLiteral = /^\/([\s\S]*)\/([a-z]*)$/;
const escapedCharacter = /\\([\s\S])/g;

const needsNameExample: Record<string, string> = { headers: "x-first-death-reason", properties: "content_type" };

type ValueResult = { ok: true; value: FilterValue } | { ok: false; error: string };

function readValue(text: string, op: FilterOperator): ValueResult {
  const first = text[0];
  if (text.length >= 2 && (first === "'" || first === '"') && text[text.length - 1] === first) {
    return { ok: true, value: text.slice(1, -1).replace(escapedCharacter, "$1") };
  }
  if (op === "~") {
    const literal = regexLiteral.exec(text);
    if (literal !== null) {
      try {
        // Built to check it; it is run only in the filter worker.
        return { ok: true, value: new RegExp(literal[1], literal[2]) };
      } catch (error) {
        return { ok: false, error: `Bad regular expression ${text}: ${error instanceof Error ? error.message : String(error)}` };
      }
    }
  }
  if (text === "true") return { ok: true, value: true };
  if (text === "false") return { ok: true, value: false };
  if (text === "null") return { ok: true, value: null };
  return { ok: true, value: readsAsNumber(text) ?? text };
}

type ClauseResult = { ok: true; clause: FilterClause } | { ok: false; error: string };

function readClause(text: string): ClauseResult {
  const shape = clauseShape.exec(text);
  if (shape === null) return { ok: false, error: `Can't read "${text}". Use path op value, ${example}` };
  const [, pathText, op, valueText] = shape as unknown as [string, string, FilterOperator, string];
  const path = pathText.split(".");
  if (!(filterRoots as readonly string[]).includes(path[0]) || path.some((segment) => segment === "")) {
    return {
      ok: false,
      error: `Unknown path "${pathText}". Start with routing_key, exchange, redelivered, headers., properties. or payload., ${example}`,
    };
  }
  if (path.length === 1 && Object.hasOwn(needsNameExample, pathText)) {
    return { ok: false, error: `"${pathText}" needs a name, e.g. ${pathText}.${needsNameExample[pathText]}` };
  }
  const value = readValue(valueText, op);
  if (!value.ok) return value;
  return { ok: true, clause: { path, op, value: value.value } };
}

function testAll(clauses: readonly FilterClause[]): ParsedFilter["test"] {
  return (record, regexVerdicts) => {
    let regexIndex = 0;
    for (const clause of clauses) {
      const verdict = clause.value instanceof RegExp ? regexVerdicts?.[regexIndex++] === true : undefined;
      if (!clauseHolds(clause, record, verdict)) return false;
    }
    return true;
  };
}

export function parseMessageFilter(text?: string | null): FilterResult {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return { ok: true, clauses: [], test: () => true };
  const split = splitClauses(trimmed);
  if (!split.ok) return split;
  const clauses: FilterClause[] = [];
  for (const clauseText of split.clauses) {
    const clause = readClause(clauseText);
    if (!clause.ok) return clause;
    clauses.push(clause.clause);
  }
  return { ok: true, clauses, test: testAll(clauses) };
}

/** The clauses whose value is a regular expression, in clause order: the ones the worker decides. */
export function regexClauses(clauses: readonly FilterClause[]): (FilterClause & { value: RegExp })[] {
  return clauses.filter((clause): clause is FilterClause & { value: RegExp } => clause.value instanceof RegExp);
}
