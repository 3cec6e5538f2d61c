import { cn } from "./cn";
import { meterRatio, meterTone, type Tone } from "./tone";

const fills: Record<Tone, string> = {
  ok: "bg-ok",
  warn: "bg-warn",
  crit: "bg-danger",
  idle: "bg-fg-3",
  info: "bg-fg-3",
};

/** A small bar showing how full something is. Decorative: the figure is shown beside it. */
export function Meter({ value, max, tone }: { value: number | null | undefined; max: number | null | undefined; tone?: Tone }) {
  const ratio = meterRatio(value, max);
  const shown = tone ?? meterTone(ratio);
  return (
    <span
      aria-hidden="true"
      data-slot="meter"
      data-tone={shown}
      className="mr-2 inline-block h-1 w-16 shrink-0 overflow-hidden rounded-xs bg-line align-middle"
    >
      <span className={cn("block h-full", fills[shown])} style={{ width: `${ratio * 100}%` }} />
    </span>
  );
}
