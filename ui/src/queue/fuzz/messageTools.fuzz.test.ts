// @vitest-environment node
// Fuzzes the message tools for a bounded time (VELMORA_UI_FUZZ_SECONDS per property, 4 by default) in a
// worker thread, with a watchdog that fails a case running past 10 s and shows its input. The seed is
// printed; VELMORA_UI_FUZZ_SEED replays a run, and VELMORA_UI_FUZZ_PATH with it one failing case.
import { expect, it } from "vitest";
import { runFuzz } from "../../../fuzz/runFuzz.mjs";

declare const process: { env: Record<string, string | undefined> };

const seconds = Number(process.env.VELMORA_UI_FUZZ_SECONDS) || 4;
const seed = Number(process.env.VELMORA_UI_FUZZ_SEED) || Math.floor(Math.random() * 2 ** 31);
const path = process.env.VELMORA_UI_FUZZ_PATH || undefined;
const caseLimitMs = Number(process.env.VELMORA_UI_FUZZ_CASE_MS) || 10_000;

it(
  "parses any filter text, decodes, previews and exports any record, with only the filter's own errors and no regular expression on the page's thread",
  async () => {
    console.log(`message tools fuzz: seed ${seed}, ${seconds} s per property (replay: VELMORA_UI_FUZZ_SEED=${seed})`);
    const run = await runFuzz({ seed, millisecondsEach: seconds * 1000, caseLimitMs, path });
    if (run.hung) {
      const { property, index, ms, input, shrinking } = run.hung;
      throw new Error(
        `property ${property}, case ${index}${shrinking ? " (while shrinking a failure)" : ""} ran ${ms} ms without ending ` +
          `(seed ${seed}, path "${index}"): ${input}`,
      );
    }
    for (const outcome of run.outcomes) console.log(`  ${outcome.name}: ${outcome.runs} runs`);
    expect(run.outcomes.filter((outcome) => outcome.failure !== null).map((outcome) => `${outcome.name}: ${outcome.failure}`)).toEqual([]);
  },
  seconds * 3 * 1000 + 60_000,
);
