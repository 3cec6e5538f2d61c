// What the interface benchmarks that drive the real app against the test node share: their arguments,
// the app started under WebDriver with a scenario's own folders, rounds that alternate the app and its
// reference, and the printed figures.
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { ScenarioContext } from '../tests/e2e/harness.mjs';

// `rounds: null` for a benchmark whose rounds are its own: it takes no --rounds.
export function parseArguments(argv, { rounds = 9 } = {}) {
  const takesRounds = rounds !== null;
  const options = { buildDir: process.env.VELMORA_BUILD_DIR || 'build', rounds };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--build-dir' && i + 1 < argv.length)
      options.buildDir = argv[++i];
    else if (takesRounds && argv[i] === '--rounds' && i + 1 < argv.length)
      options.rounds = Number(argv[++i]);
    else
      throw new Error(`unknown argument ${argv[i]} (usage: bench.mjs --build-dir DIR${takesRounds ? ' [--rounds N]' : ''})`);
  }
  if (takesRounds && !(options.rounds >= 1))
    throw new Error('--rounds needs a positive number');
  options.buildDir = path.resolve(options.buildDir);
  return options;
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

export const ms = (value) => `${value.toFixed(1)} ms`;

export function machineLine() {
  const load = os.loadavg().map((value) => value.toFixed(2)).join(' ');
  return `machine: ${os.cpus()[0]?.model ?? 'unknown CPU'}, ${os.availableParallelism()} logical processors, load average ${load}`;
}

/**
 * A GET on a kept-alive connection, timed from the request to the last byte of the answer; answers
 * the milliseconds and the body's length.
 */
export function timedGet(agent, url, authorization) {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const request = http.get(url, { agent, headers: { authorization } }, (response) => {
      let length = 0;
      response.on('data', (chunk) => { length += chunk.length; });
      response.on('end', () => {
        if (response.statusCode !== 200)
          reject(new Error(`GET ${url}: ${response.statusCode}`));
        else
          resolve({ ms: performance.now() - started, bytes: length });
      });
      response.on('error', reject);
    });
    request.on('error', reject);
  });
}

/** Runs `app` and `reference` alternately, `rounds` times each, after one untimed round of each. */
export async function alternate(t, rounds, app, reference) {
  t.note('warm-up round');
  await app(-1);
  await reference(-1);
  const results = { app: [], reference: [] };
  for (let round = 0; round < rounds; ++round) {
    results.app.push(await app(round));
    results.reference.push(await reference(round));
    t.note(`round ${round + 1}/${rounds}: app ${ms(results.app.at(-1).ms)}, reference ${ms(results.reference.at(-1).ms)}`);
  }
  return results;
}

/** A scenario context for a benchmark, torn down on a signal; `body` gets it set up. */
export async function runBench(name, options, body) {
  const t = new ScenarioContext({ name, buildDir: options.buildDir, artifacts: path.join(options.buildDir, `bench/${name}-artifacts`) });
  process.once('SIGINT', () => t.tearDown().then(() => process.exit(130)));
  process.once('SIGTERM', () => t.tearDown().then(() => process.exit(143)));
  let failed = false;
  try {
    await t.setUp();
    await body(t);
  } catch (error) {
    failed = true;
    console.error(`bench: ${error.stack ?? error}`);
  } finally {
    await t.tearDown();
  }
  process.exit(failed ? 1 : 0);
}

/**
 * A page benchmark's app (bench/velmora-bench-NAME, the shell around the page ui/bench/NAME) under
 * WebDriver with its page shown; page calls may run for `scriptMs`.
 */
export async function openBenchPage(t, options, name, scriptMs) {
  const app = await t.launch({ binary: path.join(options.buildDir, `bench/velmora-bench-${name}`), automation: true });
  const session = await t.attach(app);
  await t.waitVisible(app);
  await t.waitPageVisible(session);
  await session.setTimeouts({ script: scriptMs });
  return session;
}
