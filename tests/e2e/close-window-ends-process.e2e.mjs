// Closing the window as a user does (the window manager's close request) ends the process with
// exit code 0, and the log's last line is "Velmora exiting" under [app].
import assert from 'node:assert/strict';

import { parseLogLine } from './harness.mjs';

export default {
  title: 'closing the window ends the process with code 0 and the last log line "Velmora exiting"',
  timeoutMs: 90_000,
  async run(t) {
    const app = await t.launch();
    const windowId = await t.waitVisible(app);
    await t.waitForLogLine('of start-up', (line) => line.message.startsWith('Velmora 0.1.0 starting on '));

    t.note(`closing window ${windowId}`);
    await t.closeWindow(windowId);
    const exit = await t.within(30_000, 'end of the process after closing its window', app.exited);
    assert.deepEqual({ code: exit.code, signal: exit.signal }, { code: 0, signal: null });

    const lines = await t.logLines();
    const last = parseLogLine(lines.at(-1) ?? '');
    assert.ok(last, `the last log line has the log format: ${lines.at(-1)}`);
    assert.deepEqual({ level: last.level, target: last.target, message: last.message },
      { level: 'INFO', target: 'app', message: 'Velmora exiting' });
    assert.equal(lines.filter((line) => line.endsWith('Velmora exiting')).length, 1);
  },
};
