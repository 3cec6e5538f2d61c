// What the filter worker does: match the regular-expression clauses of a filter against the texts the
// page picked out for them. Pure, so it is tested without a worker.

/** A regular expression as it crosses to the worker. */
export interface RegexPattern {
  source: string;
  flags: string;
}

/** One run: for each record, one subject per pattern (null where the clause already fails). */
export interface RegexMatchRequest {
  id: number;
  patterns: RegexPattern[];
  /** Record after record, each with one entry per pattern. */
  subjects: (string | null)[];
}

export interface RegexMatchAnswer {
  id: number;
  /** 1 where the subject matched, in the order of the subjects. */
  verdicts: Uint8Array;
}

function build(pattern: RegexPattern): RegExp | null {
  try {
    return new RegExp(pattern.source, pattern.flags);
  } catch {
    return null;
  }
}

export function matchSubjects(request: RegexMatchRequest): RegexMatchAnswer {
  const expressions = request.patterns.map(build);
  const width = expressions.length;
  const verdicts = new Uint8Array(request.subjects.length);
  request.subjects.forEach((subject, index) => {
    const expression = width === 0 ? null : expressions[index % width];
    if (subject === null || expression === null) return;
    // With flag g or y an expression goes on from where it last matched; every subject starts afresh.
    expression.lastIndex = 0;
    verdicts[index] = expression.test(subject) ? 1 : 0;
  });
  return { id: request.id, verdicts };
}
