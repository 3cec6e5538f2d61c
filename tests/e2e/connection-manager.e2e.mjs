// The connection manager in the real window against the run's broker: a profile is created in the
// form from the welcome screen, tested ("Connected · ..."), saved and connected; then renamed,
// duplicated and the copy deleted; the connections are exported without secrets through the native
// save dialog and imported again through the native open dialog. At the end neither the profile file
// nor the log holds the password. Screenshots keep the form's General and Safety sections and the
// import preview.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';

import { dialogAppOptions, nativeDialogs } from './nativeDialogs.mjs';

/** The broker of the run, from the env file VELMORA_TEST_PEERS names; null when none is given. */
function brokerPeer() {
  const file = process.env.VELMORA_TEST_PEERS;
  if (!file)
    return null;
  const values = {};
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const match = /^([A-Z0-9_]+)=(.*)$/.exec(line);
    if (match)
      values[match[1]] = match[2];
  }
  return {
    host: values.VELMORA_BROKER_HOST,
    httpPort: values.VELMORA_BROKER_HTTP_PORT,
    amqpPort: values.VELMORA_BROKER_AMQP_PORT,
    user: values.VELMORA_BROKER_ADMIN_USER,
    password: values.VELMORA_BROKER_ADMIN_PASSWORD,
  };
}

// What the user sees of the open connection dialog, read in one go.
const formScript = `
  const dialog = document.querySelector('[data-slot=connection-form]');
  if (!dialog)
    return null;
  const value = (id) => document.getElementById(id)?.value ?? null;
  const footer = dialog.querySelector('[data-slot=dialog-footer]');
  const buttons = Object.fromEntries([...footer.querySelectorAll('button')].map((b) => [b.textContent.trim(), !b.disabled]));
  return {
    title: dialog.querySelector('[data-slot=dialog-title]')?.textContent ?? null,
    focused: document.activeElement?.id || null,
    section: dialog.querySelector('[role=tab][aria-selected=true]')?.textContent ?? null,
    name: value('conn-name'),
    uri: value('conn-uri'),
    user: value('conn-user'),
    passwordPlaceholder: document.getElementById('conn-password')?.placeholder ?? null,
    facts: [...dialog.querySelectorAll('[aria-label="Read from the URL"] li')].map((li) => li.textContent),
    notes: [...dialog.querySelectorAll('[role=tabpanel] > p')].map((p) => p.textContent),
    result: footer.querySelector('[role=status]')?.textContent ?? null,
    buttons,
  };`;

// Clicks the button (or tab) of the given accessible name inside the topmost dialog, or the page.
const clickScript = `
  const [name, where] = arguments;
  const scope = where ? document.querySelector(where) : document;
  const label = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
  const candidates = [...scope.querySelectorAll('button, [role=tab], [role=checkbox], [role=switch]')];
  // An exact name first; else one that starts with it, like a welcome action followed by its key hint.
  const target = candidates.find((element) => label(element) === name) ?? candidates.find((element) => label(element).startsWith(name));
  if (!target || target.disabled)
    return false;
  target.click();
  return true;`;

// The import and export dialog as the user sees it.
const importExportScript = `
  const dialog = document.querySelector('[data-slot=import-export-dialog]');
  if (!dialog)
    return null;
  return {
    text: dialog.textContent,
    rows: [...dialog.querySelectorAll('[data-slot=import-entry]')].map((row) => ({
      text: row.textContent,
      checked: row.querySelector('[role=checkbox]')?.getAttribute('aria-checked') === 'true',
    })),
    error: dialog.querySelector('[data-slot=dialog-footer] [role=alert]')?.textContent ?? '',
  };`;

export default {
  title: 'a connection is created, tested, saved and connected in the form, renamed, duplicated, exported and imported again, and no secret lands in the profile file or the log',
  timeoutMs: 240_000,
  async run(t) {
    const peer = brokerPeer();
    if (!peer) {
      if (process.env.VELMORA_REQUIRE_PEERS === '1')
        throw new Error('VELMORA_TEST_PEERS is not set, and VELMORA_REQUIRE_PEERS=1 asks for the broker');
      t.note('skipped: VELMORA_TEST_PEERS names no broker env file (scripts/test-peers.sh starts one)');
      return;
    }
    // Keys go to the focused window, and the native file dialogs are windows of their own.
    await t.ownDisplay();
    const files = path.join(t.root, 'files');
    await mkdir(files);
    const { app, session, windowId } = await t.openApp(dialogAppOptions);
    const dialogs = nativeDialogs(t, app, windowId);

    const keys = (...args) => t.xdotool('windowfocus', '--sync', windowId, ...args);
    const click = async (name, where) => {
      await t.waitFor(`the button "${name}"`, () => session.execute(clickScript, [name, where]));
    };
    const form = () => session.execute(formScript);
    const waitForm = (what, predicate) => t.waitFor(what, async () => {
      const state = await form();
      return state && predicate(state) ? state : null;
    }, { timeoutMs: 30_000 });
    const typeInto = async (id, text) => {
      await session.execute('document.getElementById(arguments[0]).focus();', [id]);
      await keys('key', '--clearmodifiers', 'ctrl+a');
      await keys('type', '--delay', '15', text);
      await t.waitFor(`the field ${id} to hold what was typed`,
        () => session.execute('return document.getElementById(arguments[0])?.value === arguments[1];', [id, text]));
    };
    const profiles = async () => {
      const answer = await t.invoke(session, 'list_connection_profiles', {});
      assert.ok(answer.ok, `the profile list: ${answer.error}`);
      return answer.value;
    };
    const formClosed = () => t.waitFor('the connection dialog to close', async () => (await form()) === null);
    const automation = (hook, ...args) => session.executeAsync(`
      const done = arguments[arguments.length - 1];
      Promise.resolve(window.__velmoraAutomation__[arguments[0]](...arguments[1])).then(() => done(true), (e) => done(String(e)));`,
    [hook, args]);

    // A new connection from the welcome screen.
    await t.waitFor('the welcome screen', () => session.execute('return document.querySelector("[data-slot=welcome-screen]") !== null;'));
    await click('Add your first connection', '[data-slot=welcome-screen]');
    let state = await waitForm('the new connection form', (s) => s.title === 'New connection');
    assert.equal(state.focused, 'conn-name', 'the name field has the focus');
    assert.equal(state.buttons.Save, false, 'Save waits for a name');

    await typeInto('conn-name', 'Peer broker');
    await typeInto('conn-uri', `http://${peer.host}:${peer.httpPort}`);
    await typeInto('conn-user', peer.user);
    await typeInto('conn-password', peer.password);
    state = await form();
    assert.deepEqual(state.facts, [`host${peer.host}`, `port${peer.httpPort}`, 'TLSno', 'API/api']);
    assert.equal(state.buttons.Save, true);
    await session.execute('document.getElementById("conn-section-panel").scrollTop = 0;');
    await t.screenshot(session, 'form-general');

    // The broker's AMQP listener is on a port of its own.
    await click('AMQP', '[data-slot=connection-form]');
    await waitForm('the AMQP section', (s) => s.section?.startsWith('AMQP'));
    await typeInto('amqp-port', peer.amqpPort);

    await click('Test connection', '[data-slot=connection-form]');
    state = await waitForm('the test result', (s) => s.result?.startsWith('Connected'));
    t.note(`test: ${state.result}`);
    assert.match(state.result, /^Connected · .*RabbitMQ 3\.\d+\.\d+/);
    assert.match(state.result, /AMQP reachable/);

    await click('Safety', '[data-slot=connection-form]');
    await waitForm('the Safety section', (s) => s.section?.startsWith('Safety'));
    await t.screenshot(session, 'form-safety');

    await click('Save and connect', '[data-slot=connection-form]');
    await formClosed();
    await t.waitFor('the switcher to show the session', () =>
      session.execute('return document.querySelector("[data-slot=connection-switcher]")?.textContent === "1 connected";'), { timeoutMs: 60_000 });
    let saved = await profiles();
    assert.deepEqual(saved.map((profile) => profile.name), ['Peer broker']);
    const id = saved[0].id;
    assert.equal(saved[0].summary, `http://${peer.host}:${peer.httpPort}`);

    // Rename it; the saved password is kept.
    await automation('openConnectionDialog', { mode: 'edit', id });
    state = await waitForm('the edit form', (s) => s.title === 'Edit connection · Peer broker');
    assert.ok(state.notes.includes("You're connected with this connection. Changes apply the next time you connect."), JSON.stringify(state.notes));
    assert.equal(state.passwordPlaceholder, 'Saved - leave blank to keep');
    assert.equal(state.user, peer.user);
    await typeInto('conn-name', 'Peer broker renamed');
    await click('Save', '[data-slot=connection-form]');
    await formClosed();
    saved = await profiles();
    assert.deepEqual(saved.map((profile) => [profile.id, profile.name]), [[id, 'Peer broker renamed']]);
    // Editing a connected profile leaves its session alone.
    assert.match(await session.execute('return document.querySelector("[data-slot=status-bar]")?.textContent ?? "";'), /1 of 1 connected/);

    // Duplicate it, then delete the copy.
    await automation('openConnectionDialog', { mode: 'duplicate', id });
    state = await waitForm('the duplicate form', (s) => s.title === 'New connection from Peer broker renamed');
    assert.equal(state.name, 'Peer broker renamed copy');
    assert.ok(state.notes.includes("Saved passwords aren't copied: enter them again."), JSON.stringify(state.notes));
    await click('Save', '[data-slot=connection-form]');
    await formClosed();
    saved = await profiles();
    assert.deepEqual(saved.map((profile) => profile.name), ['Peer broker renamed', 'Peer broker renamed copy']);
    const copy = saved[1].id;
    assert.notEqual(copy, id);
    assert.equal(await automation('deleteConnection', copy), true);
    saved = await profiles();
    assert.deepEqual(saved.map((profile) => profile.id), [id]);

    const importExport = () => session.execute(importExportScript);
    const waitImportExport = (what, predicate) => t.waitFor(what, async () => {
      const seen = await importExport();
      return seen && predicate(seen) ? seen : null;
    });

    // Export without secrets.
    await click('Import / export connections', 'nav[aria-label="Tool windows"]');
    let dialog = await waitImportExport('the import and export dialog', (seen) => seen.text.includes('Import and export connections'));
    assert.ok(!dialog.text.includes('plaintext credentials'), 'no plaintext warning while secrets are left out');
    const exported = path.join(files, 'velmora-connections.json');
    await click('Export to file...', '[data-slot=import-export-dialog]');
    await dialogs.save(exported);
    await waitImportExport('the export status', (seen) => seen.text.includes('Exported 1 connection.'));
    const exportText = await readFile(exported, 'utf8');
    assert.ok(exportText.includes('Peer broker renamed'), 'the export holds the profile');
    assert.ok(!exportText.includes(peer.password), 'the export holds no password');

    // Import it again: the entry exists by name, so it starts unticked.
    await click('Choose file...', '[data-slot=import-export-dialog]');
    await dialogs.open(exported);
    dialog = await waitImportExport('the import preview', (seen) => seen.rows.length === 1);
    assert.match(dialog.rows[0].text, /Peer broker renamed/);
    assert.match(dialog.rows[0].text, /already saved/);
    assert.equal(dialog.rows[0].checked, false, 'an entry saved by name starts unticked');
    assert.match(dialog.text, /0 of 1 selected/);
    await t.screenshot(session, 'import-preview');
    // The "Select all" box is named by its label.
    await session.execute('document.getElementById("import-select-all").click();');
    await waitImportExport('the entry to be chosen', (seen) => seen.text.includes('1 of 1 selected'));
    await click('Import 1 connection', '[data-slot=import-export-dialog]');
    dialog = await waitImportExport('the import result', (seen) => seen.text.includes('Imported 1 connection.'));
    assert.equal(dialog.error, '');
    saved = await profiles();
    assert.deepEqual(saved.map((profile) => profile.name), ['Peer broker renamed', 'Peer broker renamed']);
    await t.screenshot(session, 'import-result');
    await click('Close', '[data-slot=import-export-dialog] [data-slot=dialog-footer]');

    // No secret in the profile file or the log.
    const profileFile = await readFile(path.join(t.dataDir, 'connections.json'), 'utf8');
    assert.ok(profileFile.includes('Peer broker renamed'));
    assert.ok(!profileFile.includes(peer.password), 'connections.json holds no password');
    const log = (await t.logLines()).join('\n');
    assert.ok(log.includes('saved connection "Peer broker renamed"'), 'the save was logged');
    assert.ok(!log.includes(peer.password), 'the log holds no password');
    const pageErrors = (await t.logLines()).filter((line) => line.includes(' [webview] ') && / ERROR /.test(line));
    assert.deepEqual(pageErrors, [], 'the page reported no error');
  },
};
