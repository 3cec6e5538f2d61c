// Table cells for the counts and rates of the broker lists. Zero and missing values are faint, so
// the figures that matter stand out in a long column.
import { formatInt, formatRate, MISSING } from "../format";
import { toneColors, type Tone } from "../tone";

type MaybeNumber = number | null | undefined;

function isPresent(v: MaybeNumber): v is number {
  return typeof v === "number" && Number.isFinite(v);
}

function ToneText({ tone, text }: { tone: Tone | null; text: string }) {
  return (
    <span data-tone={tone ?? undefined} className={tone ? toneColors[tone] : undefined}>
      {text}
    </span>
  );
}

/** The text and tone of a count: en-US grouped and rounded; danger wins over warn. */
function countLook(n: MaybeNumber, warn = false, danger = false): { text: string; tone: Tone | null } {
  if (!isPresent(n)) return { text: MISSING, tone: "idle" };
  if (n === 0) return { text: "0", tone: "idle" };
  return { text: formatInt(n), tone: danger ? "crit" : warn ? "warn" : null };
}

/** The text and tone of a per-second rate: one decimal below 10, a grouped whole number from 10. */
function rateLook(rate: MaybeNumber): { text: string; tone: Tone | null } {
  if (!isPresent(rate)) return { text: MISSING, tone: "idle" };
  if (rate === 0) return { text: "0", tone: "idle" };
  // formatRate shortens large rates ("12.5k/s"); a list column shows them in full.
  return { text: Math.abs(rate) < 10 ? formatRate(rate) : `${formatInt(rate)}/s`, tone: null };
}

export function CountCell({ n, warn, danger }: { n: MaybeNumber; warn?: boolean; danger?: boolean }) {
  return <ToneText {...countLook(n, warn, danger)} />;
}

export function RateCell({ rate }: { rate: MaybeNumber }) {
  return <ToneText {...rateLook(rate)} />;
}
