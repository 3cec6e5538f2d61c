// Drives the message tools benchmark page in the real app shell (velmora-bench-messages) through
// WebDriver and prints the figures with their ratios to JSON.parse of the same 500 payloads, measured
// in the same page in alternating rounds: decodeMessage of every record, and a five-clause filter
// (regular expression, deep payload path, header, number, substring) with its worker. Goal: 2 or less.
// Run it through run.sh, which builds the app and gives it a desktop session.
//
//   node bench/messages/bench.mjs --build-dir DIR

import os from 'node:os';
import path from 'node:path';

import { ScenarioContext } from '../../tests/e2e/harness.mjs';

const decodeRounds = 15;
const filterRounds = 9;

function parseArguments(argv) {
  let buildDir = process.env.VELMORA_BUILD_DIR || 'build';
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--build-dir' && i + 1 < argv.length)
      buildDir = argv[++i];
    else
      throw new Error(`unknown argument ${argv[i]} (usage: bench.mjs --build-dir DIR)`);
  }
  return { buildDir: path.resolve(buildDir) };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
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
  lines.push(`machine: ${os.cpus()[0]?.model ?? 'unknown CPU'}, ${os.availableParallelism()} logical processors, load ${os.loadavg().map((l) => l.toFixed(1)).join(' / ')}`);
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

const options = parseArguments(process.argv.slice(2));
const t = new ScenarioContext({
  name: 'messages-bench',
  buildDir: options.buildDir,
  artifacts: path.join(options.buildDir, 'bench/messages-artifacts'),
});
process.once('SIGINT', () => t.tearDown().then(() => process.exit(130)));
process.once('SIGTERM', () => t.tearDown().then(() => process.exit(143)));
let failed = false;
try {
  await t.setUp();
  const app = await t.launch({ binary: path.join(options.buildDir, 'bench/velmora-bench-messages'), automation: true });
  const session = await t.attach(app);
  await t.waitVisible(app);
  await t.waitPageVisible(session);
  await session.setTimeouts({ script: 600_000 });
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
} catch (error) {
  failed = true;
  console.error(`bench: ${error.stack ?? error}`);
} finally {
  await t.tearDown();
}
process.exit(failed ? 1 : 0);
