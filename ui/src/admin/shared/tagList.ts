// The order and edits of a tag editor's chips. Plain logic.

/** The chips: the suggestions in their order, then the value's other tags in theirs. */
export function tagChips(value: readonly string[], suggestions: readonly string[]): string[] {
  return [...suggestions, ...value.filter((tag) => !suggestions.includes(tag))];
}

/** The value with `tag` removed when present, else added at the end. */
export function toggleTag(value: readonly string[], tag: string): string[] {
  return value.includes(tag) ? value.filter((entry) => entry !== tag) : [...value, tag];
}

/** The value with typed text added at the end, trimmed; unchanged for blank text or a tag already there. */
export function addTypedTag(value: readonly string[], text: string): readonly string[] {
  const tag = text.trim();
  return tag === "" || value.includes(tag) ? value : [...value, tag];
}

/** Whether two tag lists differ, compared as their texts joined by ",". */
export function tagsDiffer(a: readonly string[], b: readonly string[]): boolean {
  return a.join(",") !== b.join(",");
}
