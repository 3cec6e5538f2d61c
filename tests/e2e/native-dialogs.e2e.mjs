// The page's native dialogs, answered by keys as a user would: the save dialog answers the path it
// was left with or null when cancelled, the open dialog null when cancelled, the message box the
// button pressed. The scenario has an X display of its own, so no other scenario's window takes the
// keys; screenshots of the whole display show each dialog.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

export default {
  title: 'native save, open and message dialogs answer the typed path, null when cancelled, and the button pressed',
  timeoutMs: 120_000,
  async run(t) {
    await t.ownDisplay();
    const exports = path.join(t.root, 'exports');
    const typed = path.join(t.root, 'typed');
    await mkdir(exports);
    await mkdir(typed);

    const { app, session, windowId: mainWindow } = await t.openApp();

    const dialogOf = (key) => t.waitFor(`the dialog of call ${key}`, async () => {
      const others = (await t.visibleWindows(app)).filter((id) => id !== mainWindow);
      return others.length === 1 ? others[0] : null;
    });
    // Keys go to the focused window; a dialog that has only just been mapped may miss the first ones,
    // so they are sent again, while it is still open, until the call is answered.
    const answerWithKeys = async (key, dialog, keys) => {
      for (let attempt = 1; ; ++attempt) {
        await t.xdotool('windowfocus', '--sync', dialog, ...keys);
        try {
          return await t.answerOf(session, key, { timeoutMs: 10_000 });
        } catch (error) {
          if (attempt === 3 || !(await t.visibleWindows(app)).includes(dialog))
            throw error;
          t.note(`no answer to ${key} yet; sending the keys again`);
        }
      }
    };
    const closed = (dialog) => t.waitFor('the dialog to close', async () => !(await t.visibleWindows(app)).includes(dialog));
    // Dialogs paint on their own; a short pause lets the screenshot show them drawn.
    const settle = () => sleep(500);

    // Save, accepting the default file name in the default folder.
    await t.startInvoke(session, 'save-default', 'plugin:dialog|save', {
      title: 'Export messages', defaultPath: path.join(exports, 'messages.json'),
      filters: [{ name: 'JSON', extensions: ['json'] }],
    });
    let dialog = await dialogOf('save-default');
    assert.equal(await t.windowName(dialog), 'Export messages');
    await settle();
    await t.screenshotDisplay('save-dialog-default-name');
    assert.deepEqual(await answerWithKeys('save-default', dialog, ['key', '--clearmodifiers', 'Return']),
      { ok: true, value: path.join(exports, 'messages.json') });
    await closed(dialog);

    // Save, typing a whole path over the default name.
    const chosen = path.join(typed, 'chosen-name.txt');
    await t.startInvoke(session, 'save-typed', 'plugin:dialog|save', { defaultPath: path.join(exports, 'messages.json') });
    dialog = await dialogOf('save-typed');
    await settle();
    await t.xdotool('windowfocus', '--sync', dialog, 'key', '--clearmodifiers', 'ctrl+a', 'type', '--delay', '10', chosen);
    await settle();
    await t.screenshotDisplay('save-dialog-typed-path');
    assert.deepEqual(await answerWithKeys('save-typed', dialog, ['key', '--clearmodifiers', 'Return']), { ok: true, value: chosen });
    await closed(dialog);

    // Save, cancelled.
    await t.startInvoke(session, 'save-cancelled', 'plugin:dialog|save', { defaultPath: path.join(exports, 'unused.json') });
    dialog = await dialogOf('save-cancelled');
    assert.deepEqual(await answerWithKeys('save-cancelled', dialog, ['key', '--clearmodifiers', 'Escape']), { ok: true, value: null });
    await closed(dialog);

    // Open, cancelled.
    await t.startInvoke(session, 'open-cancelled', 'plugin:dialog|open', {
      title: 'Import definitions', defaultPath: exports, filters: [{ name: 'JSON', extensions: ['json'] }],
    });
    dialog = await dialogOf('open-cancelled');
    assert.equal(await t.windowName(dialog), 'Import definitions');
    await settle();
    await t.screenshotDisplay('open-dialog');
    assert.deepEqual(await answerWithKeys('open-cancelled', dialog, ['key', '--clearmodifiers', 'Escape']), { ok: true, value: null });
    await closed(dialog);

    // A message box with Yes and No: the Yes button's mnemonic answers "Yes".
    await t.startInvoke(session, 'message-yes', 'plugin:dialog|message', {
      message: 'Purge 12 messages from orders?', title: 'Purge queue', kind: 'warning', buttons: 'YesNo',
    });
    dialog = await dialogOf('message-yes');
    assert.equal(await t.windowName(dialog), 'Purge queue');
    await settle();
    await t.screenshotDisplay('message-box');
    assert.deepEqual(await answerWithKeys('message-yes', dialog, ['key', '--clearmodifiers', 'alt+y']), { ok: true, value: 'Yes' });
    await closed(dialog);

    // Closed without a button: counts as its "No".
    await t.startInvoke(session, 'message-escape', 'plugin:dialog|message', { message: 'Close me', buttons: 'YesNo' });
    dialog = await dialogOf('message-escape');
    assert.equal(await t.windowName(dialog), 'Velmora', 'without a title the box carries the product name');
    assert.deepEqual(await answerWithKeys('message-escape', dialog, ['key', '--clearmodifiers', 'Escape']), { ok: true, value: 'No' });
    await closed(dialog);

    // A single OK button: Return presses it.
    await t.startInvoke(session, 'message-ok', 'plugin:dialog|message', { message: 'Definitions exported', kind: 'info' });
    dialog = await dialogOf('message-ok');
    assert.deepEqual(await answerWithKeys('message-ok', dialog, ['key', '--clearmodifiers', 'Return']), { ok: true, value: 'Ok' });
    await closed(dialog);

    // Arguments the dialogs can't take are refused before anything is shown.
    assert.deepEqual(await t.invoke(session, 'plugin:dialog|message', { message: 'x', buttons: 'Maybe' }),
      { ok: false, error: 'invalid args `buttons` for command `plugin:dialog|message`: expected "Ok", "OkCancel", "YesNo" or "YesNoCancel"' });
    assert.deepEqual(await t.visibleWindows(app), [mainWindow]);
    assert.ok(app.running(), `the app is still running: ${JSON.stringify(app.exit)}`);
    await t.screenshotDisplay('after-dialogs');
  },
};
