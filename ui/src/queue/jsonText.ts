// Writing a parsed JSON payload back out. Parsing loses what a double can't hold (integers beyond
// ±(2^53−1), digits past the 17th, numbers out of range), and very deep nesting can't be written at all;
// where either happens, whoever writes the payload out uses the text as it was received instead.
import type { MessageRow } from "./messageRow";

// Strings are matched only to step over them, so digits inside them are not taken for numbers.
const jsonToken = /"(?:[^"\\]|\\.)*"|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/g;
// Up to 15 digits every integer is a double exactly.
const shortInteger = /^-?\d{1,15}$/;

/** A decimal number text in one canonical form: sign, significant digits, exponent. */
function canonicalDecimal(text: string): string {
  const match = /^(-?)(\d+)(?:\.(\d+))?(?:[eE]([+-]?\d+))?$/.exec(text);
  if (!match) return text;
  const [, sign, whole, fraction = "", exponent = "0"] = match;
  let digits = (whole + fraction).replace(/^0+/, "");
  let power = Number(exponent) - fraction.length;
  if (digits === "") return "0";
  const trailing = digits.length - digits.replace(/0+$/, "").length;
  digits = digits.slice(0, digits.length - trailing);
  power += trailing;
  return `${sign}${digits}e${power}`;
}

/** Whether the number written as `token` is written the same way (up to notation) after parsing. */
function numberSurvives(token: string): boolean {
  if (shortInteger.test(token)) return true;
  const written = JSON.stringify(Number(token));
  return canonicalDecimal(written) === canonicalDecimal(token);
}

/** Whether every number of a valid JSON text survives a parse and a write. */
export function numbersSurvive(jsonText: string): boolean {
  for (const match of jsonText.matchAll(jsonToken)) {
    const token = match[0];
    if (token.charCodeAt(0) === 34 /* " */) continue;
    if (!numberSurvives(token)) return false;
  }
  return true;
}

/** The compact JSON text of a value, or null when it can't be written (nested too deep). */
export function compactJson(value: unknown): string | null {
  try {
    const written = JSON.stringify(value);
    return typeof written === "string" ? written : null;
  } catch {
    return null;
  }
}

const written = new WeakMap<MessageRow, string | null>();

/**
 * The row's parsed payload written as compact JSON, when that text stands for the received one: the
 * payload is JSON, it can be written, and no number changes on the way; else null. Worked out once
 * per row.
 */
export function faithfulJson(row: MessageRow): string | null {
  if (!("json" in row)) return null;
  let text = written.get(row);
  if (text === undefined) {
    text = compactJson(row.json);
    if (text !== null && !numbersSurvive(row.text)) text = null;
    written.set(row, text);
  }
  return text;
}
