/** Joins class names, skipping empty and false ones. Later classes don't override earlier ones. */
export function cn(...classes: (string | false | null | undefined)[]): string {
  return classes.filter(Boolean).join(" ");
}

/**
 * The data font at a size the caller adds: monospace, tabular figures, no ligatures. The theme's
 * `font-data` utility also fixes 12.5 px on a 20 px line, which these places don't use.
 */
export const dataFont = "font-mono tabular-nums [font-variant-ligatures:none]";
