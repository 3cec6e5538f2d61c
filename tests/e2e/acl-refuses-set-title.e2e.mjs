// A shell command outside the allowed table is refused with the ACL message, while a listed one
// answers. The app is launched by WebKitWebDriver itself here, the driver's usual way.
import assert from 'node:assert/strict';

// Calls a command through the page's bridge and reports how it settled.
const invokeScript = `
  const [command, args, done] = arguments;
  window.__velmora__.invoke(command, args).then(
    (value) => done({ ok: true, value: value === undefined ? null : value }),
    (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error && error.message || error) }));`;

export default {
  title: 'plugin:window|set_title from the page is refused with "not allowed by ACL"',
  timeoutMs: 90_000,
  async run(t) {
    const { session, app } = await t.launchThroughDriver();
    const windowId = await t.waitVisible(app);
    await t.waitFor('the page bridge', () => session.execute('return typeof window.__velmora__?.invoke === "function";'));

    const refused = await session.executeAsync(invokeScript, ['plugin:window|set_title', { label: 'main', value: 'Renamed' }]);
    t.note(`set_title: ${JSON.stringify(refused)}`);
    assert.deepEqual(refused, { ok: false, error: 'Command plugin:window|set_title not allowed by ACL' });
    assert.equal(await t.windowName(windowId), 'Velmora', 'the title is unchanged');

    // The same page may call what the table lists.
    const allowed = await session.executeAsync(invokeScript, ['plugin:window|is_maximized', { label: 'main' }]);
    t.note(`is_maximized: ${JSON.stringify(allowed)}`);
    assert.deepEqual(allowed, { ok: true, value: false });

    await t.screenshot(session, 'after-refusal');
  },
};
