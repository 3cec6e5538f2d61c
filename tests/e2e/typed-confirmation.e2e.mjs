// A typed confirmation in the real window, answered with keys as a user would: the confirm button
// stays disabled until the name is typed (case counts, spaces around it don't), a name that itself
// ends in spaces is confirmed by typing it exactly, Enter in the field confirms and Escape declines.
// No view asks such a question without a broker, so the scenario asks it through the hook the page
// offers only while it is driven by WebDriver. A screenshot keeps the dialog as it looks.
import assert from 'node:assert/strict';

// Puts the question and keeps its answer for `answerOf`.
const askScript = `
  const [key, request] = arguments;
  const answers = window.__e2eAnswers__ = window.__e2eAnswers__ || {};
  delete answers[key];
  window.__velmoraAutomation__.confirm(request).then((value) => { answers[key] = { ok: true, value }; },
    (error) => { answers[key] = { ok: false, error: String(error) }; });
  return true;`;

// What the user sees of the open confirmation, or null when none is open.
const dialogScript = `
  const [confirmLabel] = arguments;
  const dialog = document.querySelector('[role="dialog"]');
  if (!dialog)
    return null;
  const field = document.getElementById('confirm-typed');
  const button = [...dialog.querySelectorAll('button')].find((b) => b.textContent === confirmLabel);
  return {
    title: dialog.querySelector('[data-slot="dialog-title"]')?.textContent ?? null,
    message: dialog.querySelector('[data-slot="dialog-body"] p')?.textContent ?? null,
    label: dialog.querySelector('label[for="confirm-typed"]')?.textContent ?? null,
    focused: document.activeElement?.id || document.activeElement?.textContent || null,
    value: field ? field.value : null,
    confirmEnabled: button ? !button.disabled : null,
  };`;

const deleteQueue = {
  title: 'Delete queue orders?',
  message: 'The queue orders on Billing and its 1,204 messages are removed.\nThis cannot be undone.',
  confirmLabel: 'Delete queue',
  danger: true,
  typed: 'orders',
  typedLabel: 'Billing is production. Type',
};

export default {
  title: 'a typed confirmation waits for the exact name, spaces around it aside, confirms on Enter and declines on Escape',
  timeoutMs: 120_000,
  async run(t) {
    // Keys go to the focused window: a display of its own keeps other scenarios' windows out.
    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    await t.waitFor('the confirmation hook of a page under automation',
      () => session.execute('return typeof window.__velmoraAutomation__?.confirm === "function";'));

    const ask = async (key, request) => {
      await session.execute(askScript, [key, request]);
      return t.waitFor(`the confirmation "${request.title}"`, async () => {
        const seen = await session.execute(dialogScript, [request.confirmLabel]);
        return seen?.title === request.title ? seen : null;
      });
    };
    const keys = (...args) => t.xdotool('windowfocus', '--sync', windowId, ...args);
    const typed = (request, text) => t.waitFor(`the field to hold ${JSON.stringify(text)}`, async () => {
      const seen = await session.execute(dialogScript, [request.confirmLabel]);
      return seen?.value === text ? seen : null;
    });
    const closed = () => t.waitFor('the confirmation to close', async () => (await session.execute(dialogScript, [''])) === null);

    // The field has the focus and the button waits; a capital letter is not the name.
    const opened = await ask('delete', deleteQueue);
    assert.deepEqual(opened, {
      title: deleteQueue.title,
      message: deleteQueue.message,
      label: 'Billing is production. Type orders to confirm',
      focused: 'confirm-typed',
      value: '',
      confirmEnabled: false,
    });
    await keys('type', '--delay', '20', 'Orders');
    assert.equal((await typed(deleteQueue, 'Orders')).confirmEnabled, false, 'the name with a capital does not confirm');
    await keys('key', '--clearmodifiers', 'ctrl+a', 'type', '--delay', '20', ' orders ');
    assert.equal((await typed(deleteQueue, ' orders ')).confirmEnabled, true, 'the name with spaces around it confirms');
    await t.screenshot(session, 'typed-confirmation');
    await keys('key', '--clearmodifiers', 'Return');
    assert.deepEqual(await t.answerOf(session, 'delete'), { ok: true, value: true });
    await closed();

    // A name that itself ends in spaces is confirmed by typing it exactly.
    const spaced = { ...deleteQueue, title: 'Delete queue "orders  "?', typed: 'orders  ' };
    await ask('spaced', spaced);
    await keys('type', '--delay', '20', 'orders  ');
    assert.equal((await typed(spaced, 'orders  ')).confirmEnabled, true, 'the spaced name typed exactly confirms');
    await t.screenshot(session, 'typed-confirmation-spaced-name');
    await keys('key', '--clearmodifiers', 'Return');
    assert.deepEqual(await t.answerOf(session, 'spaced'), { ok: true, value: true });
    await closed();

    // Escape declines, whatever was typed.
    await ask('declined', deleteQueue);
    await keys('type', '--delay', '20', 'orders');
    await typed(deleteQueue, 'orders');
    await keys('key', '--clearmodifiers', 'Escape');
    assert.deepEqual(await t.answerOf(session, 'declined'), { ok: true, value: false });
    await closed();
  },
};
