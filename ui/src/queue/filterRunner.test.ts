import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFilterRunner, filterStoppedText, filterWorkerFailedText } from "./filterRunner";
import { parseMessageFilter, type ParsedFilter } from "./messageFilter";
import { decodeMessage, type FilterRecord } from "./messageRow";
import { record } from "./test/records";
import { fakeFilterWorkers } from "./test/fakeFilterWorker";

const parsed = (text: string): ParsedFilter => {
  const result = parseMessageFilter(text);
  if (!result.ok) throw new Error(result.error);
  return result;
};
const records = (...payloads: string[]): FilterRecord[] =>
  payloads.map((payload, index) => decodeMessage(record({ payload, routing_key: `rk.${index}` }), index).record);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("filter runner", () => {
  it("decides filters without regular expressions itself, without a worker", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const runner = createFilterRunner({ createWorker });
    await expect(runner.run(parsed("payload ~ b"), records("abc", "xyz"))).resolves.toEqual({ status: "done", passes: [true, false] });
    expect(made).toHaveLength(0);
  });

  it("sends the worker only the records the other clauses let through, and combines its verdicts", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const runner = createFilterRunner({ createWorker });
    const run = runner.run(parsed("payload ~ /^a/ and routing_key != rk.1 and routing_key ~ /\\d$/"), records("ab", "ac", "xb", "ad"));
    const [worker] = made;
    expect(worker.requests).toEqual([
      {
        id: 1,
        patterns: [{ source: "^a", flags: "" }, { source: "\\d$", flags: "" }],
        subjects: ["ab", "rk.0", "xb", "rk.2", "ad", "rk.3"],
      },
    ]);
    worker.answer();
    await expect(run).resolves.toEqual({ status: "done", passes: [true, false, false, true] });
    // The worker stays for the next run.
    const next = runner.run(parsed("payload ~ /d/"), records("ad"));
    worker.answer();
    await expect(next).resolves.toEqual({ status: "done", passes: [true] });
    expect(made).toHaveLength(1);
  });

  it("leaves out records whose path names nothing, without asking the worker", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const runner = createFilterRunner({ createWorker });
    await expect(runner.run(parsed("payload.x ~ /a/"), records("not json"))).resolves.toEqual({ status: "done", passes: [false] });
    expect(made).toHaveLength(0);
  });

  it("ends the worker at the budget and reports the filter as stopped", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const runner = createFilterRunner({ createWorker });
    const run = runner.run(parsed("payload ~ /(a+)+$/"), records("aaaa!"));
    await vi.advanceTimersByTimeAsync(1999);
    expect(made[0].terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(run).resolves.toEqual({ status: "stopped", error: filterStoppedText });
    expect(made[0].terminated).toBe(true);
    // The next run starts a fresh worker.
    const next = runner.run(parsed("payload ~ /!$/"), records("aaaa!"));
    made[1].answer();
    await expect(next).resolves.toEqual({ status: "done", passes: [true] });
  });

  it("ends a busy worker when a newer run takes over", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const runner = createFilterRunner({ createWorker });
    const first = runner.run(parsed("payload ~ /a/"), records("a"));
    const second = runner.run(parsed("payload ~ /b/"), records("a"));
    await expect(first).resolves.toEqual({ status: "superseded" });
    expect(made[0].terminated).toBe(true);
    made[1].answer();
    await expect(second).resolves.toEqual({ status: "done", passes: [false] });
  });

  it("ignores an answer to an earlier request", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const runner = createFilterRunner({ createWorker });
    const run = runner.run(parsed("payload ~ /a/"), records("a"));
    made[0].onmessage?.({ data: { id: 99, verdicts: new Uint8Array([0]) } } as MessageEvent);
    made[0].answer();
    await expect(run).resolves.toEqual({ status: "done", passes: [true] });
  });

  it.each([
    ["can't be started", () => { throw new ReferenceError("Worker is not defined"); }],
  ])("reports a worker that %s", async (_title, createWorker) => {
    const runner = createFilterRunner({ createWorker });
    await expect(runner.run(parsed("payload ~ /a/"), records("a"))).resolves.toEqual({ status: "stopped", error: filterWorkerFailedText });
  });

  it("reports a worker that fails", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const runner = createFilterRunner({ createWorker });
    const run = runner.run(parsed("payload ~ /a/"), records("a"));
    made[0].fail();
    await expect(run).resolves.toEqual({ status: "stopped", error: filterWorkerFailedText });
    expect(made[0].terminated).toBe(true);
  });

  it("ends its worker when disposed", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const runner = createFilterRunner({ createWorker });
    const run = runner.run(parsed("payload ~ /a/"), records("a"));
    runner.dispose();
    await expect(run).resolves.toEqual({ status: "superseded" });
    expect(made[0].terminated).toBe(true);
  });
});
