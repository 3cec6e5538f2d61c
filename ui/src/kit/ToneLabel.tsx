import { CircleAlert, CircleCheck, CircleDashed, Info, TriangleAlert, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { cn } from "./cn";
import { toneColors, type Tone } from "./tone";

export const toneIcons: Record<Tone, LucideIcon> = {
  ok: CircleCheck,
  warn: TriangleAlert,
  crit: CircleAlert,
  idle: CircleDashed,
  info: Info,
};

/** A status: the tone's icon in its colour, then the text. */
export function ToneLabel({ tone, children }: { tone: Tone; children?: ReactNode }) {
  const Icon = toneIcons[tone];
  return (
    <span data-slot="tone-label" data-tone={tone} className="inline-flex min-w-0 items-center gap-1.5">
      <Icon aria-hidden="true" className={cn("size-3 shrink-0", toneColors[tone])} />
      <span className="truncate">{children}</span>
    </span>
  );
}

/** The dash of a value that isn't there. */
export function MissingValue() {
  return <span className="text-fg-3">–</span>;
}
