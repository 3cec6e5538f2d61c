// Without HOME and XDG_DATA_HOME the data folder can't be named: start-up fails, the log says why
// under [app] and then holds the panic line, and the process aborts without leaving a window.
import assert from 'node:assert/strict';

import { parseLogLine } from './harness.mjs';

const panicLine = /^panic in thread 'main' at [^\s:]+:\d+:\d+: Failed to setup app: error encountered during setup hook: unknown path$/;

export default {
  title: 'with no data folder start-up fails: "startup failed: unknown path", the panic line, an abort, no window',
  timeoutMs: 90_000,
  async run(t) {
    // The log folder comes from XDG_STATE_HOME, which stays; the app's working folder is the
    // scenario's, so nothing an abort leaves lands elsewhere.
    const app = await t.launch({ env: { HOME: undefined, XDG_DATA_HOME: undefined }, cwd: t.root });
    const exit = await t.within(60_000, 'end of the process', app.exited);
    t.note(`the app ended: ${JSON.stringify(exit)}`);
    assert.ok(exit.signal === 'SIGABRT' || (exit.code !== null && exit.code !== 0), `the app failed: ${JSON.stringify(exit)}`);
    assert.deepEqual(await t.visibleWindows(app), [], 'no window is left shown');

    const lines = (await t.logLines()).map((line) => parseLogLine(line) ?? { unparsed: line });
    t.note(`log:\n${lines.map((line) => `  ${JSON.stringify(line)}`).join('\n')}`);
    assert.deepEqual(lines.filter((line) => line.unparsed), [], 'every line has the log format');
    const failed = lines.findIndex((line) => line.message === 'startup failed: unknown path');
    assert.ok(failed >= 0, 'the log holds "startup failed: unknown path"');
    assert.deepEqual({ level: lines[failed].level, target: lines[failed].target }, { level: 'ERROR', target: 'app' });
    const panicked = lines.findIndex((line) => panicLine.test(line.message ?? ''));
    assert.ok(panicked > failed, 'the panic line follows the failure');
    assert.deepEqual({ level: lines[panicked].level, target: lines[panicked].target }, { level: 'ERROR', target: 'logging' });
    assert.equal(lines.at(-1), lines[panicked], 'the panic line is the last');
    assert.ok(!lines.some((line) => line.message === 'Velmora exiting'), 'no orderly exit is logged');
  },
};
