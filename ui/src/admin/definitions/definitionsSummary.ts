// What a definitions document holds, and the texts the Definitions section builds from it. Plain logic.

/** The kinds of a definitions document, in the order they are listed. */
export const definitionKinds: readonly { key: string; label: string }[] = [
  { key: "users", label: "Users" },
  { key: "vhosts", label: "Virtual hosts" },
  { key: "permissions", label: "Permissions" },
  { key: "topic_permissions", label: "Topic permissions" },
  { key: "queues", label: "Queues" },
  { key: "exchanges", label: "Exchanges" },
  { key: "bindings", label: "Bindings" },
  { key: "policies", label: "Policies" },
  { key: "operator_policies", label: "Operator policies" },
  { key: "parameters", label: "Parameters" },
  { key: "global_parameters", label: "Global parameters" },
];

export interface KindCount {
  label: string;
  count: number;
}

const isObject = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === "object" && !Array.isArray(value);

/** The kinds present as lists (an empty list counts, with 0); nothing for a document that is not an object. */
export function definitionsSummary(document: unknown): KindCount[] {
  if (!isObject(document)) return [];
  return definitionKinds.filter(({ key }) => Array.isArray(document[key])).map(({ key, label }) => ({ label, count: (document[key] as unknown[]).length }));
}

export const notJsonText = "That file is not valid JSON.";
export const noDefinitionsText = "That file has no definitions in it (no users, vhosts, queues, exchanges, bindings or policies).";

/**
 * A file's text as what an import would send: its kinds and their counts, or the message that refuses
 * it. A kind that is present but not a list is refused too, since the broker applies such a document
 * in part before it fails.
 */
export function readDefinitionsText(text: string): { ok: true; counts: KindCount[] } | { ok: false; message: string } {
  let document: unknown;
  try {
    document = JSON.parse(text) as unknown;
  } catch {
    return { ok: false, message: notJsonText };
  }
  if (isObject(document)) {
    const broken = definitionKinds.find(({ key }) => key in document && !Array.isArray(document[key]));
    if (broken) return { ok: false, message: `${broken.label} in that file is not a list.` };
  }
  const counts = definitionsSummary(document);
  if (counts.length === 0) return { ok: false, message: noDefinitionsText };
  return { ok: true, counts };
}

const fileNamePart = (text: string) => text.replace(/[^\p{L}\p{N}_.-]+/gu, "-");

/** The export's proposed file name: the connection's name, the vhost when one is chosen, "-definitions.json". */
export function exportFileName(connectionName: string | null | undefined, vhost: string | null): string {
  const base = fileNamePart(connectionName || "broker");
  return vhost === null ? `${base}-definitions.json` : `${base}-${fileNamePart(vhost)}-definitions.json`;
}

/** The import's question: what is merged into where. */
export function importMessage(counts: readonly KindCount[], vhost: string | null, format: (n: number) => string): string {
  const what = counts.map(({ label, count }) => `${format(count)} ${label.toLowerCase()}`).join(", ");
  return `${what} are merged into ${vhost === null ? "the broker" : `vhost ${vhost}`}. Anything with the same name is overwritten; nothing is deleted.`;
}

const copiedKinds = ["exchanges", "queues", "bindings", "policies"] as const;

/**
 * What a copy sends, counted for its question: exchanges, queues, bindings and policies always, and
 * the parameters when there are any, since they are posted too (a copied shovel starts on the target).
 */
export function copyCounts(document: unknown, format: (n: number) => string): string {
  const source = isObject(document) ? document : {};
  const count = (key: string) => (Array.isArray(source[key]) ? (source[key] as unknown[]).length : 0);
  const parts = copiedKinds.map((key) => `${format(count(key))} ${key}`);
  if (count("parameters") > 0) parts.push(`${format(count("parameters"))} parameters`);
  return parts.join(", ");
}

export function copyQuestion(counts: string, vhost: string, sourceName: string | null, targetName: string): { title: string; message: string } {
  return {
    title: `Copy ${vhost} to ${targetName}?`,
    message:
      `${counts} from ${vhost} on ${sourceName ?? "this cluster"} are merged into ${vhost} on ${targetName} (created if missing). ` +
      "Objects that already exist keep their settings when they match, and are refused when they differ. Messages are not copied.",
  };
}
