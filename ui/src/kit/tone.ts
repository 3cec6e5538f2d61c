// Tones colour a status the same way everywhere: text, icons, tile values and meter fills.

export type Tone = "ok" | "warn" | "crit" | "idle" | "info";

/** Text colour utility of each tone. */
export const toneColors: Record<Tone, string> = {
  ok: "text-ok",
  warn: "text-warn",
  crit: "text-danger",
  idle: "text-fg-3",
  info: "text-accent-text",
};

/**
 * How full a meter is: value / max held to 0..1. Nothing is full when max is not positive, and a
 * value that is missing or not finite counts as empty rather than drawing a NaN width.
 */
export function meterRatio(value: number | null | undefined, max: number | null | undefined): number {
  if (typeof max !== "number" || !(max > 0)) return 0;
  if (typeof value !== "number" || !Number.isFinite(value)) return 0;
  return Math.min(1, Math.max(0, value / max));
}

/** The tone a meter takes without one given: crit from 90 %, warn from 75 %, ok below. */
export function meterTone(ratio: number): Tone {
  if (ratio >= 0.9) return "crit";
  if (ratio >= 0.75) return "warn";
  return "ok";
}
