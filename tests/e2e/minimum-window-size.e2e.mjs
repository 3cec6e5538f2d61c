// The window can never be made smaller than 900 x 600, whoever asks.
import assert from 'node:assert/strict';

export default {
  title: 'the window cannot be made smaller than 900 x 600',
  timeoutMs: 90_000,
  async run(t) {
    const { session } = await t.openApp();

    await session.setWindowRect({ width: 500, height: 300 });
    const state = await t.waitFor('the window to settle at its smallest size', async () => {
      const page = await t.pageState(session);
      return page.width < 1280 ? page : null;
    });
    t.note(`asked for 500 x 300, the page sees ${state.width} x ${state.height}`);
    assert.deepEqual({ width: state.width, height: state.height }, { width: 900, height: 600 });
    await t.screenshot(session, 'smallest');
  },
};
