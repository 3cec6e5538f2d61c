/**
 * The vhost a dialog starts on: the stored or given one, else "/" when the broker has it, else the
 * first name; empty while nothing is known.
 */
export function startingVhost(chosen: string | null | undefined, names: readonly string[]): string {
  if (chosen) return chosen;
  if (names.includes("/")) return "/";
  return names[0] ?? "";
}
