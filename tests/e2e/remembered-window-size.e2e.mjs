// A window size saved by an earlier run (window-size.json in the data folder) is the size the
// window opens at, as the page sees it.
import assert from 'node:assert/strict';

export default {
  title: 'a saved window-size.json of 1400 x 900 opens the window at that inner size',
  timeoutMs: 90_000,
  async run(t) {
    await t.writeDataFile('window-size.json', '{"width":1400,"height":900}');
    const { session, page: state } = await t.openApp();
    assert.deepEqual({ width: state.width, height: state.height }, { width: 1400, height: 900 });
    const unusable = (await t.logLines()).filter((line) => line.includes('window-size.json'));
    assert.deepEqual(unusable, [], 'the saved size was taken without complaint');
    await t.screenshot(session, 'remembered-size');
  },
};
