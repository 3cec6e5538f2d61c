// How well a palette item fits the query: 0 hides it; otherwise 1, 0.8 or 0.5 by where the whole query
// stands in the item's main keyword.

export function paletteScore(_value: string, query: string, keywords: readonly string[] = []): number {
  const wanted = query.trim().toLowerCase();
  if (wanted === "") return 1;
  const lowered = keywords.map((keyword) => keyword.toLowerCase());
  const haystack = lowered.join(" ");
  if (!wanted.split(/\s+/).every((word) => haystack.includes(word))) return 0;
  const main = lowered[0] ?? "";
  if (main.startsWith(wanted)) return 1;
  if (main.includes(wanted)) return 0.8;
  return 0.5;
}
