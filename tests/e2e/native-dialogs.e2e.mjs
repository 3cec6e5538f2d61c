// The page's native dialogs, answered by keys as a user would: the save dialog answers the path it
// was left with or null when cancelled, the open dialog the path typed into it or null when
// cancelled, the message box the button pressed. The scenario has an X display of its own, so no
// other scenario's window takes the keys; screenshots of the whole display show each dialog.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';

import { dialogAppOptions, nativeDialogs } from './nativeDialogs.mjs';

export default {
  title: 'native save, open and message dialogs answer the typed path, null when cancelled, and the button pressed',
  timeoutMs: 120_000,
  async run(t) {
    await t.ownDisplay();
    const exports = path.join(t.root, 'exports');
    const typed = path.join(t.root, 'typed');
    await mkdir(exports);
    await mkdir(typed);

    const { app, session, windowId: mainWindow } = await t.openApp(dialogAppOptions);
    const dialogs = nativeDialogs(t, app, mainWindow);

    // Save, accepting the default file name in the default folder.
    await t.startInvoke(session, 'save-default', 'plugin:dialog|save', {
      title: 'Export messages', defaultPath: path.join(exports, 'messages.json'),
      filters: [{ name: 'JSON', extensions: ['json'] }],
    });
    let shown = await dialogs.shown('save');
    assert.equal(shown.title, 'Export messages');
    assert.equal(shown.field, 'messages.json', 'the name field holds the default name');
    await dialogs.accept({ screenshot: 'save-dialog-default-name' });
    assert.deepEqual(await t.answerOf(session, 'save-default'), { ok: true, value: path.join(exports, 'messages.json') });

    // Save, typing a whole path over the default name.
    const chosen = path.join(typed, 'chosen-name.txt');
    await t.startInvoke(session, 'save-typed', 'plugin:dialog|save', { defaultPath: path.join(exports, 'messages.json') });
    await dialogs.save(chosen, { screenshot: 'save-dialog-typed-path' });
    assert.deepEqual(await t.answerOf(session, 'save-typed'), { ok: true, value: chosen });

    // Save, cancelled.
    await t.startInvoke(session, 'save-cancelled', 'plugin:dialog|save', { defaultPath: path.join(exports, 'unused.json') });
    await dialogs.cancel();
    assert.deepEqual(await t.answerOf(session, 'save-cancelled'), { ok: true, value: null });

    // Open, cancelled.
    await t.startInvoke(session, 'open-cancelled', 'plugin:dialog|open', {
      title: 'Import definitions', defaultPath: exports, filters: [{ name: 'JSON', extensions: ['json'] }],
    });
    shown = await dialogs.shown('open');
    assert.equal(shown.title, 'Import definitions');
    await t.screenshotDisplay('open-dialog');
    await dialogs.cancel();
    assert.deepEqual(await t.answerOf(session, 'open-cancelled'), { ok: true, value: null });

    // Open, typing the path of a file elsewhere: the dialog starts on its file list.
    const existing = path.join(typed, 'definitions.json');
    await writeFile(existing, '{}\n');
    await t.startInvoke(session, 'open-typed', 'plugin:dialog|open', { filters: [{ name: 'JSON', extensions: ['json'] }] });
    await dialogs.open(existing, { screenshot: 'open-dialog-typed-path' });
    assert.deepEqual(await t.answerOf(session, 'open-typed'), { ok: true, value: existing });

    // A message box with Yes and No: the Yes button's mnemonic answers "Yes".
    await t.startInvoke(session, 'message-yes', 'plugin:dialog|message', {
      message: 'Purge 12 messages from orders?', title: 'Purge queue', kind: 'warning', buttons: 'YesNo',
    });
    shown = await dialogs.shown('message');
    assert.equal(shown.title, 'Purge queue');
    assert.equal(shown.message, 'Purge 12 messages from orders?');
    assert.deepEqual(shown.buttons, ['No', 'Yes']);
    await t.screenshotDisplay('message-box');
    await dialogs.press('Yes');
    assert.deepEqual(await t.answerOf(session, 'message-yes'), { ok: true, value: 'Yes' });

    // Closed without a button: counts as its "No".
    await t.startInvoke(session, 'message-escape', 'plugin:dialog|message', { message: 'Close me', buttons: 'YesNo' });
    shown = await dialogs.shown('message');
    assert.equal(shown.title, 'Velmora', 'without a title the box carries the product name');
    await dialogs.cancel();
    assert.deepEqual(await t.answerOf(session, 'message-escape'), { ok: true, value: 'No' });

    // A single OK button: it has the focus, and Return presses it.
    await t.startInvoke(session, 'message-ok', 'plugin:dialog|message', { message: 'Definitions exported', kind: 'info' });
    await dialogs.press('OK', { key: 'Return' });
    assert.deepEqual(await t.answerOf(session, 'message-ok'), { ok: true, value: 'Ok' });

    // Arguments the dialogs can't take are refused before anything is shown.
    assert.deepEqual(await t.invoke(session, 'plugin:dialog|message', { message: 'x', buttons: 'Maybe' }),
      { ok: false, error: 'invalid args `buttons` for command `plugin:dialog|message`: expected "Ok", "OkCancel", "YesNo" or "YesNoCancel"' });
    assert.deepEqual(await t.visibleWindows(app), [mainWindow]);
    assert.ok(app.running(), `the app is still running: ${JSON.stringify(app.exit)}`);
    await t.screenshotDisplay('after-dialogs');
  },
};
