// The fuzzing thread: runs the message tools' properties and marks each case in shared memory, where
// the watchdog of runFuzz.mjs sees it. In replay mode it only regenerates one case and writes it out.
import { readlinkSync } from 'node:fs';
import { setPriority } from 'node:os';
import { parentPort, workerData } from 'node:worker_threads';

import { fc, fuzzArbitraries, runMessageToolsFuzz } from '../src/queue/fuzz/messageToolsFuzz.ts';

const state = new Int32Array(workerData.shared);

// This thread alone yields to the others: the test command runs the rest of the suite beside it. On
// Linux a thread's own id (from /proc/thread-self) sets the priority of that thread only.
try {
  setPriority(Number(readlinkSync('/proc/thread-self').split('/').pop()), 10);
} catch {
  // Elsewhere the fuzzing runs at the usual priority.
}

if (workerData.replay) {
  const { property, index, seed } = workerData.replay;
  let input = '(not regenerated)';
  fc.check(fc.property(fuzzArbitraries[property], (value) => {
    input = fc.stringify(value);
  }), { seed, path: String(index), numRuns: 1 });
  parentPort.postMessage({ input });
} else {
  const outcomes = runMessageToolsFuzz(
    { seed: workerData.seed, millisecondsEach: workerData.millisecondsEach, path: workerData.path },
    {
      onCase(property, index) {
        Atomics.store(state, 0, property);
        Atomics.store(state, 1, index);
        Atomics.add(state, 2, 1);
      },
      onFailure() {
        Atomics.store(state, 3, 1);
      },
    },
  );
  parentPort.postMessage({ outcomes });
}
