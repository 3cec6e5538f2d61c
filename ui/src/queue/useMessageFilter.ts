import { useEffect, useMemo, useRef, useState } from "react";
import { createFilterRunner, type FilterRunner, type FilterRunnerOptions } from "./filterRunner";
import { parseMessageFilter, regexClauses, type FilterResult } from "./messageFilter";
import type { MessageRow } from "./messageRow";

export interface MessageFilterView {
  /** The rows that pass; all rows while the filter doesn't parse or was stopped. */
  visible: readonly MessageRow[];
  /** The parse error or the stop reason, for the panel's banner. */
  error: string | null;
  /** Regular expressions are still being matched in the worker. */
  running: boolean;
}

interface Outcome {
  rows: readonly MessageRow[];
  filter: FilterResult;
  visible: readonly MessageRow[];
  error: string | null;
}

/**
 * The rows a "where" text lets through. Regular-expression clauses are matched in the filter worker;
 * until its answer the last outcome for the same rows stays shown.
 */
export function useMessageFilter(rows: readonly MessageRow[], text: string, options?: FilterRunnerOptions): MessageFilterView {
  const filter = useMemo(() => parseMessageFilter(text), [text]);
  const needsWorker = filter.ok && regexClauses(filter.clauses).length > 0;
  const direct = useMemo<Outcome | null>(() => {
    if (!filter.ok) return { rows, filter, visible: rows, error: filter.error };
    if (needsWorker) return null;
    return { rows, filter, visible: filter.clauses.length === 0 ? rows : rows.filter((row) => filter.test(row.record)), error: null };
  }, [rows, filter, needsWorker]);

  const runner = useRef<FilterRunner | null>(null);
  const optionsRef = useRef(options);
  const [outcome, setOutcome] = useState<Outcome | null>(null);

  useEffect(
    () => () => {
      runner.current?.dispose();
      runner.current = null;
    },
    [],
  );

  useEffect(() => {
    if (!needsWorker || !filter.ok) return;
    runner.current ??= createFilterRunner(optionsRef.current);
    let current = true;
    void runner.current.run(filter, rows.map((row) => row.record)).then((run) => {
      if (!current || run.status === "superseded") return;
      if (run.status === "stopped") setOutcome({ rows, filter, visible: rows, error: run.error });
      else setOutcome({ rows, filter, visible: rows.filter((_, index) => run.passes[index]), error: null });
    });
    return () => {
      current = false;
    };
  }, [needsWorker, filter, rows]);

  if (direct !== null) return { visible: direct.visible, error: direct.error, running: false };
  if (outcome !== null && outcome.filter === filter && outcome.rows === rows) {
    return { visible: outcome.visible, error: outcome.error, running: false };
  }
  return { visible: outcome !== null && outcome.rows === rows ? outcome.visible : rows, error: null, running: true };
}
