// What a page under automation can ask of the message tools before a view hosts them: run a filter
// over records in this page, worker included, and say how it ended and how long it took.
import type { MessageRecord } from "../data/messages";
import { createFilterRunner } from "./filterRunner";
import { parseMessageFilter } from "./messageFilter";
import { decodeMessage } from "./messageRow";

export interface FilterProbe {
  status: "done" | "stopped" | "superseded" | "invalid";
  /** How many records pass; null unless done. */
  passing: number | null;
  error: string | null;
  /** From the start of the run to its end, in milliseconds. */
  ms: number;
}

export async function filterMessages(text: string, records: MessageRecord[]): Promise<FilterProbe> {
  const filter = parseMessageFilter(text);
  if (!filter.ok) return { status: "invalid", passing: null, error: filter.error, ms: 0 };
  const rows = records.map(decodeMessage);
  const runner = createFilterRunner();
  const started = performance.now();
  try {
    const run = await runner.run(filter, rows.map((row) => row.record));
    const ms = performance.now() - started;
    if (run.status === "done") return { status: "done", passing: run.passes.filter(Boolean).length, error: null, ms };
    return { status: run.status, passing: null, error: run.status === "stopped" ? run.error : null, ms };
  } finally {
    runner.dispose();
  }
}
