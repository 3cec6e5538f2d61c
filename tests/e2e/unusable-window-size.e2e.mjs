// A saved size below the minimum is ignored with a Warn line, and the window opens at its default.
import assert from 'node:assert/strict';

export default {
  title: 'an unusable window-size.json (500 x 300) is ignored: Warn line, default 1280 x 800',
  timeoutMs: 90_000,
  async run(t) {
    await t.writeDataFile('window-size.json', '{"width":500,"height":300}');
    const { session, page: state } = await t.openApp();
    assert.deepEqual({ width: state.width, height: state.height }, { width: 1280, height: 800 });
    const warning = await t.waitForLogLine('about the unusable size', (line) => line.message === 'ignoring an unusable window-size.json');
    assert.equal(warning.level, 'WARN');
    assert.equal(warning.target, 'window_size');
    await t.screenshot(session, 'default-size');
  },
};
