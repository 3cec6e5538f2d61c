// Closing the window from WebDriver (the page view's close request) ends the process the same way
// as the window manager's close: code 0, last log line "Velmora exiting".
import assert from 'node:assert/strict';

import { parseLogLine } from './harness.mjs';

export default {
  title: 'closing the window through WebDriver ends the process with code 0 after "Velmora exiting"',
  timeoutMs: 90_000,
  async run(t) {
    const { app, session } = await t.openApp();
    await t.screenshot(session, 'before-close');

    const remaining = await session.closeWindow();
    assert.deepEqual(remaining, []);
    const exit = await t.within(30_000, 'end of the process after closing its window', app.exited);
    assert.deepEqual({ code: exit.code, signal: exit.signal }, { code: 0, signal: null });

    const lines = await t.logLines();
    const last = parseLogLine(lines.at(-1) ?? '');
    assert.ok(last, `the last log line has the log format: ${lines.at(-1)}`);
    assert.deepEqual({ level: last.level, target: last.target, message: last.message },
      { level: 'INFO', target: 'app', message: 'Velmora exiting' });
  },
};
