// Runs the message tools' fuzz properties in a worker thread under a watchdog. The properties mark
// each case before it runs; a case that runs longer than the limit is stopped from here (the fuzzing
// thread can't interrupt itself), and the case is regenerated from its seed and position in a second
// worker so the report shows its input.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';

import { build } from 'esbuild';

const here = path.dirname(fileURLToPath(import.meta.url));

/** The worker script with the properties and fast-check bundled in, in a temp file. */
async function bundleWorker(folder) {
  const file = path.join(folder, 'fuzz-worker.mjs');
  const result = await build({
    entryPoints: [path.join(here, 'worker.mjs')],
    bundle: true,
    write: false,
    format: 'esm',
    platform: 'node',
    target: 'node20',
    logLevel: 'silent',
  });
  await writeFile(file, result.outputFiles[0].text);
  return file;
}

function runWorker(file, workerData) {
  const worker = new Worker(file, { workerData });
  const done = new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
    worker.once('exit', (code) => reject(new Error(`the fuzzing thread ended with ${code}`)));
  });
  return { worker, done };
}

/**
 * Answers {outcomes} when every property ran its time, or {hung: {property, index, input, ms}} when
 * one case ran past `caseLimitMs`.
 */
export async function runFuzz({ seed, millisecondsEach, caseLimitMs, path: replayPath }) {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'velmora-ui-fuzz-'));
  try {
    const file = await bundleWorker(folder);
    const shared = new SharedArrayBuffer(16);
    const state = new Int32Array(shared);
    const { worker, done } = runWorker(file, { shared, seed, millisecondsEach, path: replayPath });
    let lastBeat = -1;
    let since = Date.now();
    let timer;
    const watchdog = new Promise((resolve) => {
      timer = setInterval(() => {
        const beat = Atomics.load(state, 2);
        if (beat !== lastBeat) {
          lastBeat = beat;
          since = Date.now();
          return;
        }
        if (Date.now() - since < caseLimitMs)
          return;
        resolve({ property: Atomics.load(state, 0), index: Atomics.load(state, 1), shrinking: Atomics.load(state, 3) === 1, ms: Date.now() - since });
      }, 50);
    });
    const first = await Promise.race([done.then((message) => ({ message })), watchdog.then((hung) => ({ hung }))]);
    clearInterval(timer);
    if (first.message)
      return { outcomes: first.message.outcomes };
    await worker.terminate();
    const replay = runWorker(file, { shared, replay: { property: first.hung.property, index: first.hung.index, seed } });
    const { input } = await replay.done;
    await replay.worker.terminate();
    return { hung: { ...first.hung, input } };
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}
