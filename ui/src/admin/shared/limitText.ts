// The rule for a limit typed into a field. Plain logic.

/** The limit a text stands for: a whole number of at least -1 (-1 means no limit), else null. */
export function parseLimit(text: string): number | null {
  const trimmed = text.trim();
  if (!/^[+-]?\d+$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isSafeInteger(value) && value >= -1 ? value : null;
}

/** The limit a field's text may be set to: valid and different from the stored value, else null. */
export function settableLimit(text: string, stored: number | undefined): number | null {
  const value = parseLimit(text);
  return value === null || value === stored ? null : value;
}

/** A stored limit as the text of its field; empty when there is none. */
export function limitFieldText(value: number | undefined): string {
  return value === undefined ? "" : String(value);
}
