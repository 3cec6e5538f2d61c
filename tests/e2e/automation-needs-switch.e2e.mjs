// Without the --automation switch the app cannot be driven: WebDriver reaches its automation
// server but gets no session, while the app itself runs on normally.
import assert from 'node:assert/strict';

const refusalWindowMs = 15_000;

export default {
  title: 'without --automation no WebDriver session can be created',
  timeoutMs: 90_000,
  async run(t) {
    // The remote-inspector server is offered on purpose, so only the app's own refusal stands between
    // WebDriver and a session.
    const app = await t.launch({ inspector: true });
    const windowId = await t.waitVisible(app);
    await t.waitForInspector(app);

    const driver = await t.driver({ target: app.inspector });
    let outcome;
    try {
      const session = await driver.newSession({ timeoutMs: refusalWindowMs });
      outcome = `a session was created: ${session.id}`;
      await session.delete().catch(() => {});
    } catch (error) {
      outcome = null;
      t.note(`no session: ${error.message}`);
    }
    assert.equal(outcome, null, 'the app accepted automation without --automation');

    assert.ok(app.running(), `the app is still running: ${JSON.stringify(app.exit)}`);
    assert.ok((await t.visibleWindows(app)).includes(windowId), 'its window is still shown');
    await t.closeWindow(windowId);
    const exit = await t.within(30_000, 'end of the process after closing its window', app.exited);
    assert.equal(exit.code, 0);
  },
};
