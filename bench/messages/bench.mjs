// Drives the message tools benchmark page in the real app shell (velmora-bench-messages) through
// WebDriver and prints the figures with their ratios to JSON.parse of the same 500 payloads, measured
// in the same page in alternating rounds: decodeMessage of every record, and a five-clause filter
// (regular expression, deep payload path, header, number, substring) with its worker. Goal: 2 or less.
// Run it through run.sh, which builds the app and gives it a desktop session.
//
//   node bench/messages/bench.mjs --build-dir DIR

import { machineLine, median, ms, openBenchPage, parseArguments, runBench } from '../ui_rounds.mjs';

const decodeRounds = 15;
const filterRounds = 9;

const ratio = (value) => value.toFixed(2);

function pageCall(session, call, args) {
  return session.executeAsync(`const done = arguments[arguments.length - 1];
    Promise.resolve(window.__messagesBench__.${call}(...Array.from(arguments).slice(0, -1))).then(done, (e) => done({ error: String(e) }));`, args);
}

function report(info, decoded, filtered) {
  // The first round warms the engine up and is not counted.
  const decodeMs = median(decoded.decodeMs.slice(1));
  const decodeParseMs = median(decoded.parseMs.slice(1));
  const freshMs = median(filtered.freshMs.slice(1));
  const keptMs = median(filtered.keptMs.slice(1));
  const filterParseMs = median(filtered.parseMs.slice(1));
  const aloneMs = median(filtered.aloneMs.slice(1));
  const lines = [];
  lines.push(`Message tools benchmark: ${info.recordCount} records of JSON up to ${info.payloadBytes.toLocaleString('en-US')} bytes in the app's web view (${info.userAgent})`);
  lines.push(machineLine());
  lines.push('');
  lines.push(`decodeMessage of all records, median of ${decoded.decodeMs.length - 1} rounds: ${ms(decodeMs)}; JSON.parse of the payloads: ${ms(decodeParseMs)}`);
  lines.push(`  ratio decodeMessage / JSON.parse: ${ratio(decodeMs / decodeParseMs)} (goal: 2 or less)`);
  lines.push('');
  lines.push(`filter ${info.filter}`);
  lines.push(`  ${filtered.passing} of ${info.recordCount} records pass; median of ${filtered.freshMs.length - 1} rounds:`);
  lines.push(`  with a new worker each run (its start included): ${ms(freshMs)}; with the worker kept: ${ms(keptMs)}; JSON.parse of the payloads: ${ms(filterParseMs)}`);
  lines.push(`  ratio filter / JSON.parse: ${ratio(freshMs / filterParseMs)} with a new worker, ${ratio(keptMs / filterParseMs)} with it kept (goal: 2 or less)`);
  lines.push(`  the worst case, ${info.regexAlone} alone (every payload sent to the worker): ${ms(aloneMs)}, ratio to JSON.parse ${ratio(aloneMs / filterParseMs)}`);
  return lines.join('\n');
}

const options = parseArguments(process.argv.slice(2), { rounds: null });
await runBench('messages-bench', options, async (t) => {
  const session = await openBenchPage(t, options, 'messages', 600_000);
  const info = await t.waitFor('the benchmark page', () => session.execute(`
    const bench = window.__messagesBench__;
    return bench ? { recordCount: bench.recordCount, payloadBytes: bench.payloadBytes, filter: bench.filter, regexAlone: bench.regexAlone, userAgent: bench.userAgent } : null;`));
  t.note('decoding');
  const decoded = await pageCall(session, 'decode', [decodeRounds]);
  if (decoded.error)
    throw new Error(decoded.error);
  t.note('filtering');
  const filtered = await pageCall(session, 'filter_', [filterRounds]);
  if (filtered.error)
    throw new Error(filtered.error);
  console.log(`\n${report(info, decoded, filtered)}`);
});
