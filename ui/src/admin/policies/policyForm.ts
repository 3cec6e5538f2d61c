// The policy dialog's rules: the guided list of settings, switching between it and the JSON editor,
// and the checks a submit makes before anything is sent. Plain logic.
import { apiPaths } from "../../data/apiPaths";
import { findPolicyKey, parsePolicyValue, policyKeys, policyValueText } from "../shared/policyKeys";

/** One setting of the guided list; a known key is shown as text, any other can be edited. */
export interface SettingRow {
  id: number;
  key: string;
  value: string;
  known: boolean;
}

export type Definition = Record<string, unknown>;

export type Collected = { ok: true; definition: Definition } | { ok: false; message: string };

let nextRowId = 1;

function row(key: string, value: string, known: boolean): SettingRow {
  return { id: nextRowId++, key, value, known };
}

/** A row for a key chosen from the list; an enum key starts on its first option. */
export function knownRow(name: string): SettingRow {
  return row(name, findPolicyKey(name)?.options?.[0] ?? "", true);
}

/** An empty row whose key is typed. */
export function customRow(): SettingRow {
  return row("", "", false);
}

/** The rows of a stored definition, each value as its text. */
export function rowsOf(definition: Definition | null | undefined): SettingRow[] {
  return Object.entries(definition ?? {}).map(([name, value]) => row(name, policyValueText(value), findPolicyKey(name) !== undefined));
}

/** The keys "Add a setting…" offers: the known ones (operator ones only for an operator policy) no row uses. */
export function addableKeys(rows: readonly SettingRow[], operator: boolean): string[] {
  const used = new Set(rows.map((entry) => entry.key.trim()));
  return policyKeys.filter((entry) => (!operator || entry.operator) && !used.has(entry.key)).map((entry) => entry.key);
}

/** The guided list as a definition; stops at a key set twice or a setting without a value. */
export function collectRows(rows: readonly SettingRow[]): Collected {
  const definition: Definition = {};
  for (const entry of rows) {
    const name = entry.key.trim();
    if (name === "") continue;
    if (Object.hasOwn(definition, name)) return { ok: false, message: `${name} is set twice.` };
    if (entry.value.trim() === "") return { ok: false, message: `Give ${name} a value.` };
    definition[name] = parsePolicyValue(name, entry.value);
  }
  return { ok: true, definition };
}

/** The JSON editor's text as a definition: an object that is not a list; an empty text is "{}". */
export function parseDefinitionJson(text: string): Collected {
  let value: unknown;
  try {
    value = JSON.parse(text.trim() === "" ? "{}" : text) as unknown;
  } catch (error) {
    const reason = error instanceof Error ? error.message : "";
    return { ok: false, message: reason === "" ? "That is not valid JSON." : reason };
  }
  if (value === null || typeof value !== "object" || Array.isArray(value)) return { ok: false, message: "The definition must be a JSON object." };
  return { ok: true, definition: value as Definition };
}

/** The JSON editor's text after switching from the guided list; a list that stops gives "{}". */
export function jsonOfRows(rows: readonly SettingRow[]): string {
  const collected = collectRows(rows);
  return JSON.stringify(collected.ok ? collected.definition : {}, null, 2);
}

/** The guided list after switching from the JSON editor, or the message that keeps the editor on JSON. */
export function rowsOfJson(text: string): { ok: true; rows: SettingRow[] } | { ok: false; message: string } {
  const parsed = parseDefinitionJson(text);
  return parsed.ok ? { ok: true, rows: rowsOf(parsed.definition) } : parsed;
}

export type EditorMode = "settings" | "json";

export interface PolicyFormValues {
  name: string;
  vhost: string;
  pattern: string;
  applyTo: string;
  priority: string;
  editor: EditorMode;
  rows: readonly SettingRow[];
  json: string;
}

export interface PolicyBody {
  pattern: string;
  definition: Definition;
  priority: number;
  "apply-to": string;
}

export type PolicyRequest = { ok: true; name: string; vhost: string; path: string; body: PolicyBody } | { ok: false; message: string };

/** The priority a text reads as: a whole number, an empty text 0; else null. */
export function readPriority(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return 0;
  if (!/^[+-]?\d+$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isSafeInteger(value) ? value : null;
}

/** The path of a policy of either kind. */
export function policyPath(operator: boolean, vhost: string, name: string): string {
  return operator ? apiPaths.operatorPolicy(vhost, name) : apiPaths.policy(vhost, name);
}

/** What a submit sends, or the first message that stops it. */
export function policyRequest(values: PolicyFormValues, operator: boolean): PolicyRequest {
  const name = values.name.trim();
  if (name === "") return { ok: false, message: "Give the policy a name." };
  if (values.vhost === "") return { ok: false, message: "Choose a virtual host." };
  if (values.pattern === "") return { ok: false, message: "Give a pattern; .* matches everything." };
  const priority = readPriority(values.priority);
  if (priority === null) return { ok: false, message: "Priority is a whole number." };
  const definition = values.editor === "json" ? parseDefinitionJson(values.json) : collectRows(values.rows);
  if (!definition.ok) return definition;
  if (Object.keys(definition.definition).length === 0) return { ok: false, message: "Add at least one setting to the definition." };
  return {
    ok: true,
    name,
    vhost: values.vhost,
    path: policyPath(operator, values.vhost, name),
    body: { pattern: values.pattern, definition: definition.definition, priority, "apply-to": values.applyTo },
  };
}

/** The "apply-to" choices with their labels. */
export const applyToOptions: readonly { value: string; label: string }[] = [
  { value: "all", label: "all (queues and exchanges)" },
  { value: "queues", label: "queues (every type)" },
  { value: "classic_queues", label: "classic_queues" },
  { value: "quorum_queues", label: "quorum_queues" },
  { value: "streams", label: "streams" },
  { value: "exchanges", label: "exchanges" },
];
