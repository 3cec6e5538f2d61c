/**
 * The number a text reads as, taken as a whole (surrounding white space aside), or undefined. A blank
 * text and one that reads as an infinite number ("Infinity", "1e999") read as none: no count, offset or
 * comparison here means either.
 */
export function readsAsNumber(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const number = Number(text);
  return Number.isFinite(number) ? number : undefined;
}
