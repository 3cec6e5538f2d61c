// Number, size, duration and time formatters shared by every view. Missing values
// (null, undefined, NaN) show as the en dash; so do infinities, which no broker
// figure can be and which would otherwise print "∞" or "NaN" fragments.

export const MISSING = "–";

type MaybeNumber = number | null | undefined;

const grouped = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

function isPresent(v: MaybeNumber): v is number {
  return typeof v === "number" && Number.isFinite(v);
}

// toFixed keeps the sign of a value that rounds to zero ("-0", "-0.0"); a zero is
// shown without one.
function fixed(x: number, digits: number): string {
  const text = x.toFixed(digits);
  return Number(text) === 0 ? text.replace(/^-/, "") : text;
}

function dropTrailingZeroDecimal(text: string): string {
  return text.endsWith(".0") ? text.slice(0, -2) : text;
}

export function formatInt(v: MaybeNumber): string {
  if (!isPresent(v)) return MISSING;
  // Adding 0 turns a rounded -0 into 0.
  return grouped.format(Math.round(v) + 0);
}

export function compactNumber(x: number): string {
  return dropTrailingZeroDecimal(fixed(x, Math.abs(x) >= 100 ? 0 : 1));
}

export function formatCompact(v: MaybeNumber): string {
  if (!isPresent(v)) return MISSING;
  const size = Math.abs(v);
  if (size >= 1e9) return `${compactNumber(v / 1e9)}B`;
  if (size >= 1e6) return `${compactNumber(v / 1e6)}M`;
  if (size >= 1e4) return `${compactNumber(v / 1e3)}k`;
  return formatInt(v);
}

export function formatRate(v: MaybeNumber): string {
  if (!isPresent(v)) return MISSING;
  if (v === 0) return "0/s";
  if (Math.abs(v) < 10) return `${dropTrailingZeroDecimal(fixed(v, 1))}/s`;
  return `${formatCompact(v)}/s`;
}

const byteUnits = ["B", "KiB", "MiB", "GiB", "TiB"] as const;

export function formatBytes(v: MaybeNumber): string {
  if (!isPresent(v)) return MISSING;
  let value = v;
  let unit = 0;
  while (Math.abs(value) >= 1024 && unit < byteUnits.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = unit === 0 || Math.abs(value) >= 100 ? 0 : 1;
  return `${fixed(value, digits)} ${byteUnits[unit]}`;
}

export function formatDuration(ms: MaybeNumber): string {
  if (!isPresent(ms)) return MISSING;
  if (ms < 1000) return `${Math.round(ms) + 0} ms`;
  const seconds = Math.floor(ms / 1000);
  if (seconds < 60) return `${seconds} s`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) {
    const restMinutes = minutes % 60;
    return restMinutes === 0 ? `${hours} h` : `${hours} h ${restMinutes} min`;
  }
  const days = Math.floor(hours / 24);
  const restHours = hours % 24;
  return restHours === 0 ? `${days} d` : `${days} d ${restHours} h`;
}

export function formatAgo(t: MaybeNumber, now: number = Date.now()): string {
  if (!isPresent(t) || t === 0) return MISSING;
  const elapsed = now - t;
  if (elapsed < 5000) return "just now";
  return `${formatDuration(elapsed)} ago`;
}

function twoDigits(n: number): string {
  return String(n).padStart(2, "0");
}

/** Local time of `t` (milliseconds since the epoch) as "YYYY-MM-DD hh:mm:ss". */
export function formatDateTime(t: MaybeNumber): string {
  if (!isPresent(t) || t === 0) return MISSING;
  const date = new Date(t);
  // Beyond the range a Date can hold every field would read NaN.
  if (Number.isNaN(date.getTime())) return MISSING;
  const day = `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`;
  const time = `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}:${twoDigits(date.getSeconds())}`;
  return `${day} ${time}`;
}

export function formatPercent(fraction: MaybeNumber, digits = 0): string {
  if (!isPresent(fraction)) return MISSING;
  return `${fixed(fraction * 100, digits)}%`;
}

/** A node name without its "rabbit@" style prefix: the part after the first "@". */
export function shortNodeName(name: string | null | undefined): string {
  if (!name) return MISSING;
  const at = name.indexOf("@");
  return at === -1 ? name : name.slice(at + 1);
}
