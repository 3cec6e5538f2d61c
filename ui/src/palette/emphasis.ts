// Which part of a label to emphasise for a query: its first case-insensitive occurrence, found by
// plain text comparison (never a pattern built from what was typed).

export interface EmphasisParts {
  before: string;
  match: string;
  after: string;
}

/** The label split around the query's first occurrence, or null when the query is blank or absent. */
export function emphasisParts(label: string, query: string): EmphasisParts | null {
  const wanted = query.trim().toLowerCase();
  if (wanted === "") return null;
  const lowered = label.toLowerCase();
  const at = lowered.indexOf(wanted);
  // Lower-casing can change a string's length (İ becomes two code units); then the offsets don't map back.
  if (at === -1 || lowered.length !== label.length) return null;
  return { before: label.slice(0, at), match: label.slice(at, at + wanted.length), after: label.slice(at + wanted.length) };
}
