// Runs a parsed message filter over records. Clauses without a regular expression are decided here;
// regular expressions only in a worker, with a budget: a user's pattern can backtrack for ever, and
// past the budget the worker is ended and the filter reported as stopped, so the window never freezes.
import { regexSubject } from "./filterEvaluate";
import type { FilterRecord } from "./messageRow";
import { regexClauses, type ParsedFilter } from "./messageFilter";
import type { RegexMatchAnswer, RegexMatchRequest } from "./regexMatching";

export const filterBudgetMs = 2000;
export const filterStoppedText =
  "The filter was stopped after 2 s: a regular expression took too long. All messages are shown.";
export const filterWorkerFailedText = "The filter couldn't run its regular expressions. All messages are shown.";

/** How a run ended: which records pass, or why none was decided (then all are shown). */
export type FilterRun =
  | { status: "done"; passes: boolean[] }
  | { status: "stopped"; error: string }
  /** A later run of the same runner took over. */
  | { status: "superseded" };

/** The part of a worker the runner uses. */
export interface FilterWorker {
  postMessage: (message: RegexMatchRequest) => void;
  terminate: () => void;
  onmessage: ((event: MessageEvent<RegexMatchAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export interface FilterRunnerOptions {
  createWorker?: () => FilterWorker;
  budgetMs?: number;
}

export interface FilterRunner {
  run: (filter: ParsedFilter, records: readonly FilterRecord[]) => Promise<FilterRun>;
  /** Ends the worker and any run in progress (reported as superseded). */
  dispose: () => void;
}

function startWorker(): FilterWorker {
  return new Worker(new URL("./filterWorker.ts", import.meta.url), { type: "module" }) as unknown as FilterWorker;
}

interface Pending {
  id: number;
  settle: (run: FilterRun) => void;
}

export function createFilterRunner({ createWorker = startWorker, budgetMs = filterBudgetMs }: FilterRunnerOptions = {}): FilterRunner {
  let worker: FilterWorker | null = null;
  let pending: Pending | null = null;
  let nextId = 1;

  // A worker that is busy may be deep in a pattern: it is ended rather than waited for.
  const endWorker = () => {
    worker?.terminate();
    worker = null;
  };
  const settlePending = (run: FilterRun) => {
    const current = pending;
    pending = null;
    current?.settle(run);
  };

  const run = (filter: ParsedFilter, records: readonly FilterRecord[]): Promise<FilterRun> => {
    if (pending !== null) {
      endWorker();
      settlePending({ status: "superseded" });
    }
    const patterns = regexClauses(filter.clauses);
    if (patterns.length === 0) return Promise.resolve({ status: "done", passes: records.map((record) => filter.test(record)) });

    // The other clauses first: only records that pass them need the worker.
    const allMatch = patterns.map(() => true);
    const candidates: number[] = [];
    const subjects: (string | null)[] = [];
    records.forEach((record, index) => {
      if (!filter.test(record, allMatch)) return;
      const texts = patterns.map((clause) => regexSubject(clause, record));
      if (texts.includes(null)) return;
      candidates.push(index);
      subjects.push(...texts);
    });
    const passes = records.map(() => false);
    if (candidates.length === 0) return Promise.resolve({ status: "done", passes });

    return new Promise<FilterRun>((resolve) => {
      const id = nextId++;
      let timer: ReturnType<typeof setTimeout> | undefined;
      pending = {
        id,
        settle: (outcome) => {
          clearTimeout(timer);
          resolve(outcome);
        },
      };
      try {
        worker ??= createWorker();
      } catch {
        settlePending({ status: "stopped", error: filterWorkerFailedText });
        return;
      }
      worker.onmessage = (event) => {
        if (pending?.id !== event.data.id) return;
        const verdicts = event.data.verdicts;
        candidates.forEach((recordIndex, k) => {
          let all = true;
          for (let p = 0; p < patterns.length; p += 1) all &&= verdicts[k * patterns.length + p] === 1;
          passes[recordIndex] = all;
        });
        settlePending({ status: "done", passes });
      };
      worker.onerror = () => {
        endWorker();
        settlePending({ status: "stopped", error: filterWorkerFailedText });
      };
      worker.postMessage({
        id,
        patterns: patterns.map((clause) => ({ source: clause.value.source, flags: clause.value.flags })),
        subjects,
      });
      timer = setTimeout(() => {
        endWorker();
        settlePending({ status: "stopped", error: filterStoppedText });
      }, budgetMs);
    });
  };

  return {
    run,
    dispose: () => {
      endWorker();
      settlePending({ status: "superseded" });
    },
  };
}
