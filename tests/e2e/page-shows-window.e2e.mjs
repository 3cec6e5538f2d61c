// The embedded page asks the shell to show the hidden window as soon as it runs; the native
// fallback then has nothing to do.
import assert from 'node:assert/strict';

const fallbackWarning = "the page didn't show the window in time; showing it";

export default {
  title: 'the page shows the window, at the default size, without the fallback',
  timeoutMs: 90_000,
  async run(t) {
    const app = await t.launch({ automation: true });
    const session = await t.attach(app);

    const windowId = await t.waitVisible(app);
    t.note(`window ${windowId} shown ${app.elapsed()} ms after start`);
    const state = await t.waitPageVisible(session);
    assert.match(state.url, /^app:\/\/localhost\//);
    assert.equal(await t.windowName(windowId), 'Velmora');
    // Without a remembered size the window opens at 1280 x 800.
    assert.deepEqual({ width: state.width, height: state.height }, { width: 1280, height: 800 });
    await t.screenshot(session, 'shown-by-page');

    // The fallback looks 4 s after start-up; once that has passed it must not have stepped in.
    await t.waitFor('the fallback to have had its turn', () => app.elapsed() > 6_000, { timeoutMs: 60_000 });
    const warnings = (await t.logLines()).filter((line) => line.includes(fallbackWarning));
    assert.deepEqual(warnings, [], 'the fallback showed the window although the page asks to');
    assert.equal((await t.visibleWindows(app)).length > 0, true, 'the window stays shown');
  },
};
