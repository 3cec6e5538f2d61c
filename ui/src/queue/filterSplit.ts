// Splitting a filter text into its clauses at each " and " that stands outside quotes and regular
// expressions.

export type SplitResult = { ok: true; clauses: string[] } | { ok: false; error: string };

const andSeparator = /\s+and\s+/iy;
const whiteSpace = /\s/;

/** Whether the clause so far ends with "~" and optional white space: a "/" there opens a regular expression. */
function endsWithMatchOperator(clause: string): boolean {
  let i = clause.length - 1;
  while (i >= 0 && whiteSpace.test(clause[i])) i -= 1;
  return i >= 0 && clause[i] === "~";
}

function separatorAt(text: string, i: number): string | null {
  andSeparator.lastIndex = i;
  return andSeparator.exec(text)?.[0] ?? null;
}

/** `text` is the trimmed filter. */
export function splitClauses(text: string): SplitResult {
  const clauses: string[] = [];
  let current = "";
  // The character that closes the open quote: ', " or / (a regular expression); "" outside one.
  let quote = "";
  let i = 0;
  while (i < text.length) {
    const character = text[i];
    if (quote !== "") {
      current += character;
      if (character === "\\" && i + 1 < text.length) {
        current += text[i + 1];
        i += 2;
        continue;
      }
      if (character === quote) quote = "";
      i += 1;
      continue;
    }
    if (character === "'" || character === '"') {
      quote = character;
      current += character;
      i += 1;
      continue;
    }
    if (character === "/" && endsWithMatchOperator(current)) {
      quote = "/";
      current += character;
      i += 1;
      continue;
    }
    // Tried where a run of white space starts only: failing there, it fails anywhere in the run.
    const separator = i > 0 && whiteSpace.test(text[i - 1]) ? null : separatorAt(text, i);
    if (separator !== null) {
      clauses.push(current);
      current = "";
      i += separator.length;
      continue;
    }
    current += character;
    i += 1;
  }
  // An open regular expression is left to the value reader, which says what is wrong with it.
  if (quote === "'" || quote === '"') return { ok: false, error: `Unclosed quote in "${text}".` };
  clauses.push(current);
  return { ok: true, clauses: clauses.map((clause) => clause.trim()) };
}
