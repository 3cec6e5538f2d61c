// The message tools benchmark page: decodes 500 records of JSON payloads just under 50,000 bytes and
// runs a five-clause filter over them (its regular expression in the filter worker), each against
// JSON.parse of the same payloads in the same page, on request of the driver (window.__messagesBench__).
import { createFilterRunner } from "../../src/queue/filterRunner";
import { parseMessageFilter } from "../../src/queue/messageFilter";
import { decodeMessage, type MessageRow } from "../../src/queue/messageRow";
import { benchFilter, benchRecords, recordCount, regexAlone } from "./benchRecords";

const records = benchRecords();
const payloads = records.map((record) => record.payload);
let sink = 0;

function parseAll(): number {
  const start = performance.now();
  for (const text of payloads) sink += (JSON.parse(text) as { total: number }).total;
  return performance.now() - start;
}

function decodeAll(): { ms: number; rows: MessageRow[] } {
  const start = performance.now();
  const rows = records.map(decodeMessage);
  return { ms: performance.now() - start, rows };
}

/** Rounds of decoding and of JSON.parse, alternating so both see the same machine. */
function decode(rounds: number) {
  const decodeMs: number[] = [];
  const parseMs: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    decodeMs.push(decodeAll().ms);
    parseMs.push(parseAll());
  }
  return { decodeMs, parseMs };
}

/**
 * Rounds of the filter over decoded rows, from parsing the text to the worker's answer: with a new
 * worker each round (its start included) and with one kept across rounds; JSON.parse between them.
 */
async function filter(rounds: number) {
  const parsed = parseMessageFilter(benchFilter);
  if (!parsed.ok) throw new Error(parsed.error);
  const filterRecords = decodeAll().rows.map((row) => row.record);
  const kept = createFilterRunner();
  const alone = parseMessageFilter(regexAlone);
  if (!alone.ok) throw new Error(alone.error);
  const aloneMs: number[] = [];
  const freshMs: number[] = [];
  const keptMs: number[] = [];
  const parseMs: number[] = [];
  let passing = 0;
  for (let round = 0; round < rounds; round += 1) {
    const fresh = createFilterRunner();
    let start = performance.now();
    const run = await fresh.run(parseMessageFilter(benchFilter) as typeof parsed, filterRecords);
    freshMs.push(performance.now() - start);
    fresh.dispose();
    if (run.status !== "done") throw new Error(`the filter ended ${run.status}`);
    passing = run.passes.filter(Boolean).length;
    start = performance.now();
    await kept.run(parseMessageFilter(benchFilter) as typeof parsed, filterRecords);
    keptMs.push(performance.now() - start);
    start = performance.now();
    await kept.run(alone, filterRecords);
    aloneMs.push(performance.now() - start);
    parseMs.push(parseAll());
  }
  kept.dispose();
  return { freshMs, keptMs, aloneMs, parseMs, passing };
}

declare global {
  interface Window {
    __messagesBench__?: {
      recordCount: number;
      payloadBytes: number;
      filter: string;
      regexAlone: string;
      userAgent: string;
      decode: typeof decode;
      filter_: typeof filter;
      sink: () => number;
    };
  }
}

window.__messagesBench__ = {
  recordCount,
  payloadBytes: Math.max(...payloads.map((text) => text.length)),
  filter: benchFilter,
  regexAlone,
  userAgent: navigator.userAgent,
  decode,
  filter_: filter,
  sink: () => sink,
};
