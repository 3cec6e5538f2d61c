// Runs the end-to-end scenarios (tests/e2e/*.e2e.mjs) against the real app, inside the desktop
// session it is started in (scripts/desktop-session.sh). Each scenario runs in a process of its own,
// with its own folders, app and driver, under a deadline; several run side by side, except those whose
// export says `alone: true`, which run one at a time after the rest. Screenshots, logs and output go to
// test-artifacts/e2e/<scenario>/.
//
//   node tests/e2e/run.mjs [--build-dir DIR] [--jobs N] [SCENARIO...]
//
// The build folder defaults to $VELMORA_BUILD_DIR or build/; SCENARIO names pick scenarios by name.

import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, readdir, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { ScenarioContext, binaries } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// The web view paints on the GPU from worker threads by default. On software GL (Mesa's llvmpipe, all a
// headless test machine has) one of those threads now and then crashes inside the GL driver, taking the
// page and the scenario's WebDriver session with it ("invalid session id"). Without them the engine
// paints the same page on its other threads.
process.env.WEBKIT_SKIA_GPU_PAINTING_THREADS ??= '0';
const repository = path.resolve(here, '../..');
const defaultTimeoutMs = 90_000;

function parseArguments(argv) {
  const options = {
    buildDir: process.env.VELMORA_BUILD_DIR || path.join(repository, 'build'),
    artifacts: path.join(repository, 'test-artifacts/e2e'),
    // Each app is three processes and a few hundred MB; a pair per core keeps a small machine responsive.
    jobs: Number(process.env.VELMORA_E2E_JOBS) || Math.min(4, Math.max(2, os.availableParallelism())),
    worker: null,
    names: [],
  };
  for (let i = 0; i < argv.length; ++i) {
    const argument = argv[i];
    const value = () => {
      if (i + 1 >= argv.length)
        throw new Error(`${argument} needs a value`);
      return argv[++i];
    };
    if (argument === '--build-dir')
      options.buildDir = value();
    else if (argument === '--artifacts')
      options.artifacts = value();
    else if (argument === '--jobs')
      options.jobs = Number(value());
    else if (argument === '--worker')
      options.worker = value();
    else if (argument.startsWith('-'))
      throw new Error(`unknown option ${argument}`);
    else
      options.names.push(argument);
  }
  options.buildDir = path.resolve(options.buildDir);
  options.artifacts = path.resolve(options.artifacts);
  if (!(options.jobs >= 1))
    throw new Error('--jobs needs a positive number');
  return options;
}

function scenarioName(file) {
  return path.basename(file).replace(/\.e2e\.mjs$/, '');
}

async function findScenarios(names) {
  const files = (await readdir(here)).filter((file) => file.endsWith('.e2e.mjs')).sort();
  const all = files.map((file) => ({ name: scenarioName(file), file: path.join(here, file) }));
  if (!names.length)
    return all;
  const unknown = names.filter((name) => !all.some((scenario) => scenario.name === name));
  if (unknown.length)
    throw new Error(`no such scenario: ${unknown.join(', ')} (have: ${all.map((s) => s.name).join(', ')})`);
  return all.filter((scenario) => names.includes(scenario.name));
}

async function loadScenario(file) {
  const scenario = (await import(pathToFileURL(file).href)).default;
  if (!scenario || typeof scenario.run !== 'function')
    throw new Error(`${file} must export default { title, run(t) }`);
  return scenario;
}

// Worker: runs one scenario in this process and exits 0 when it passed.
async function runWorker(options) {
  const file = options.worker;
  const name = scenarioName(file);
  const scenario = await loadScenario(file);
  const t = new ScenarioContext({ name, buildDir: options.buildDir, artifacts: path.join(options.artifacts, name) });
  let failed = false;
  const stop = async (signal) => {
    // The runner's deadline: leave nothing behind, then go.
    t.note(`stopped by ${signal}`);
    await t.tearDown();
    process.exit(1);
  };
  process.once('SIGTERM', () => stop('SIGTERM'));
  process.once('SIGINT', () => stop('SIGINT'));
  try {
    await t.setUp();
    t.note(scenario.title);
    await scenario.run(t);
  } catch (error) {
    failed = true;
    console.log(`FAILED: ${error.stack ?? error}`);
    await t.screenshotsAtFailure();
  } finally {
    await t.tearDown();
  }
  process.exit(failed ? 1 : 0);
}

function firstFailureLine(output) {
  const line = output.split('\n').find((text) => text.startsWith('FAILED: '));
  return line ? line.slice('FAILED: '.length) : output.trim().split('\n').slice(-1)[0] ?? '';
}

// Runs one scenario in a child process with its own process group, so a deadline can end the
// scenario together with every process it started.
function runChild(options, scenario, timeoutMs) {
  return new Promise((resolve) => {
    const started = Date.now();
    const child = spawn(process.execPath, [
      fileURLToPath(import.meta.url), '--worker', scenario.file,
      '--build-dir', options.buildDir, '--artifacts', options.artifacts,
    ], { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk) => { output += chunk; });
    child.stderr.on('data', (chunk) => { output += chunk; });
    let timedOut = false;
    const killGroup = (signal) => {
      try {
        process.kill(-child.pid, signal);
      } catch {
        // The group is gone already.
      }
    };
    const deadline = setTimeout(() => {
      timedOut = true;
      killGroup('SIGTERM');
      setTimeout(() => killGroup('SIGKILL'), 10_000).unref();
    }, timeoutMs);
    child.on('close', (code) => {
      clearTimeout(deadline);
      // Whatever the scenario left in its group goes with it.
      killGroup('SIGKILL');
      resolve({ code, timedOut, output, seconds: (Date.now() - started) / 1000 });
    });
  });
}

async function runAll(options) {
  if (!process.env.DISPLAY)
    throw new Error('no DISPLAY: run through scripts/desktop-session.sh');
  const scenarios = await findScenarios(options.names);
  const missing = Object.values(binaries(options.buildDir)).filter((file) => !existsSync(file));
  if (missing.length)
    console.log(`e2e: missing from ${options.buildDir}: ${missing.map((f) => path.relative(options.buildDir, f)).join(', ')}`);
  await mkdir(options.artifacts, { recursive: true });
  console.log(`e2e: ${scenarios.length} scenarios, ${options.jobs} at a time, binaries from ${options.buildDir}`);

  const results = [];
  const shared = [];
  const alone = [];
  for (const scenario of scenarios) {
    try {
      const loaded = await loadScenario(scenario.file);
      const entry = { scenario, title: loaded.title ?? scenario.name, timeoutMs: loaded.timeoutMs ?? defaultTimeoutMs };
      (loaded.alone ? alone : shared).push(entry);
    } catch (error) {
      results.push({ scenario, title: scenario.name, passed: false, seconds: 0, reason: error.message });
    }
  }
  const started = Date.now();
  async function lane(queue) {
    for (let entry = queue.shift(); entry; entry = queue.shift()) {
      const { scenario, title, timeoutMs } = entry;
      const folder = path.join(options.artifacts, scenario.name);
      await rm(folder, { recursive: true, force: true });
      await mkdir(folder, { recursive: true });
      const outcome = await runChild(options, scenario, timeoutMs);
      await writeFile(path.join(folder, 'output.txt'), outcome.output);
      const passed = outcome.code === 0 && !outcome.timedOut;
      const reason = outcome.timedOut
        ? `did not finish within its deadline of ${timeoutMs / 1000} s`
        : firstFailureLine(outcome.output);
      results.push({ scenario, title, passed, seconds: outcome.seconds, reason, output: outcome.output });
      console.log(`e2e: ${passed ? 'pass' : 'FAIL'} ${scenario.name} (${outcome.seconds.toFixed(1)} s)`);
    }
  }
  const lanes = (queue, count) => Promise.all(Array.from({ length: Math.min(count, queue.length) }, () => lane(queue)));
  await lanes(shared, options.jobs);
  // Scenarios that say `alone` keep the shared broker busy enough to starve the others' requests; each
  // runs by itself once the rest have ended.
  await lanes(alone, 1);

  const failures = results.filter((result) => !result.passed);
  for (const failure of failures) {
    console.log(`\n---- ${failure.scenario.name}: ${failure.title}`);
    console.log((failure.output ?? failure.reason).trimEnd());
    console.log(`---- artefacts: ${path.relative(process.cwd(), path.join(options.artifacts, failure.scenario.name))}`);
  }
  console.log('\ne2e summary:');
  for (const result of results.sort((a, b) => a.scenario.name.localeCompare(b.scenario.name))) {
    const mark = result.passed ? 'pass' : 'FAIL';
    console.log(`  ${mark}  ${result.scenario.name} (${result.seconds.toFixed(1)} s): ${result.title}`);
    if (!result.passed)
      console.log(`        ${result.reason.split('\n')[0]}`);
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`e2e: ${results.length - failures.length} passed, ${failures.length} failed in ${seconds} s; artefacts in ${path.relative(process.cwd(), options.artifacts) || '.'}`);
  return failures.length === 0 && results.length > 0;
}

try {
  const options = parseArguments(process.argv.slice(2));
  if (options.worker) {
    await runWorker(options);
  } else {
    process.exitCode = (await runAll(options)) ? 0 : 1;
  }
} catch (error) {
  console.error(`e2e: ${error.message}`);
  process.exitCode = 2;
}
