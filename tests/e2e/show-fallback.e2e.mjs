// A page that never asks to be shown: the native fallback shows the window after about 4 s and
// says so in the log. The app is the test build velmora-silent-page, the real shell around a page
// that stays silent.
import assert from 'node:assert/strict';

export default {
  title: 'a page that never asks is shown by the fallback after about 4 s, with its Warn line',
  timeoutMs: 90_000,
  async run(t) {
    const app = await t.launch({ binary: t.bin.silentPage, automation: true });

    // Watched from outside through X, so nothing of WebDriver happens before the window shows.
    const windowId = await t.waitVisible(app, { timeoutMs: 60_000 });
    const shownAfter = app.elapsed();
    t.note(`window ${windowId} shown ${shownAfter} ms after start`);
    assert.ok(shownAfter >= 3_000, `the window was shown after ${shownAfter} ms, before the fallback's 4 s`);

    const warning = await t.waitForLogLine('from the fallback',
      (line) => line.message === "the page didn't show the window in time; showing it");
    assert.equal(warning.level, 'WARN');
    assert.equal(warning.target, 'app');
    const repeats = (await t.logLines()).filter((line) => line.includes("the page didn't show the window in time"));
    assert.equal(repeats.length, 1, 'the fallback speaks once');

    const session = await t.attach(app);
    const page = await t.waitPageVisible(session);
    assert.match(page.url, /^app:\/\/localhost\//);
    const text = await session.execute('return document.getElementById("silent")?.textContent ?? null;');
    assert.equal(text, 'This page does not show its window.', 'the silent test page is the one shown');
    await t.screenshot(session, 'shown-by-fallback');
  },
};
