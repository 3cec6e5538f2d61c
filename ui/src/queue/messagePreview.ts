import { faithfulJson } from "./jsonText";
import type { MessageRow } from "./messageRow";

const previewLength = 240;

/** One line for the table: the byte count of a binary payload, else the compact JSON or the text, cut to 240 characters. */
export function messagePreview(row: MessageRow): string {
  if (row.binary !== null) return `<${row.binary.length} bytes binary>`;
  const text = faithfulJson(row) ?? row.text;
  return text.length > previewLength ? `${text.slice(0, previewLength)}…` : text;
}
