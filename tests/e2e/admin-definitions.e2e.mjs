// Definitions against the run's broker, with a vhost of the scenario's own: exported through the native
// save dialog under the proposed name (the file equals the broker's document and is the owner's alone),
// previewed through the open dialog and imported into a fresh vhost with the same objects; a file that
// is not JSON and one whose kind is not a list are refused with nothing sent. Copied to a second,
// production profile of the same broker: the vhost, deleted while the typed confirmation is open, exists
// again afterwards with the same objects. No URI password reaches the page, the log or the data folder.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdir, readFile, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';

import { dialogAppOptions, nativeDialogs } from './nativeDialogs.mjs';
import { connectProfile, managementApi, openAdmin, pageDriver, requirePeer, uniqueName } from './support/admin.mjs';
import { assertSecretNowhere, scenarioVhost } from './support/adminTopology.mjs';

const kinds = ['exchanges', 'queues', 'bindings', 'policies', 'parameters'];
const countsOf = (document) => Object.fromEntries(kinds.map((kind) => [kind, (document?.[kind] ?? []).length]));

export default {
  title: 'a vhost is exported to an owner-only file, previewed and imported into a fresh vhost, bad files are refused, and a copy to a production profile recreates the vhost',
  timeoutMs: 300_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = uniqueName('e2e-defs');
    const fresh = uniqueName('e2e-defs-into');
    const encoded = await scenarioVhost(t, api, peer, vhost);
    const encodedFresh = await scenarioVhost(t, api, peer, fresh);
    const secret = `defs-${randomBytes(8).toString('hex')}`;
    assert.equal((await api.put(`exchanges/${encoded}/defs.x`, { type: 'topic', durable: true })).status, 201);
    for (const queue of ['defs-a', 'defs-b'])
      assert.equal((await api.put(`queues/${encoded}/${queue}`, { durable: true })).status, 201);
    assert.equal((await api.request('POST', `bindings/${encoded}/e/defs.x/q/defs-a`, { routing_key: 'a.#' })).status, 201);
    assert.equal((await api.put(`policies/${encoded}/defs-cap`, { pattern: '^defs-', definition: { 'max-length': 10 }, 'apply-to': 'queues' })).status, 201);
    // An upstream with a password in its URI: it travels in the document, and must show nowhere.
    assert.equal((await api.put(`parameters/federation-upstream/${encoded}/defs-up`, { value: { uri: `amqp://defs:${secret}@127.0.0.1:1/x` } })).status, 201);
    const original = countsOf((await api.get(`definitions/${encoded}`)).json);
    assert.deepEqual(original, { exchanges: 1, queues: 2, bindings: 1, policies: 1, parameters: 1 });

    const exports = path.join(t.root, 'exports');
    await mkdir(exports);
    await t.ownDisplay();
    const { app, session, windowId } = await t.openApp(dialogAppOptions);
    const dialogs = nativeDialogs(t, app, windowId);
    const page = pageDriver(t, session, windowId);
    await connectProfile(t, session, peer, { name: 'Definitions production', environment: 'production' });
    await connectProfile(t, session, peer, { name: 'Definitions dev' });
    await openAdmin(t, session, 'Definitions dev', 'Definitions');
    const card = (title) => `[data-section=definitions] [aria-label="${title}"]`;

    // Export the vhost under the proposed name.
    await page.choose('Export scope', vhost, card('Export'));
    await page.click('Export JSON', card('Export'));
    const shown = await dialogs.shown('save');
    assert.equal(shown.field, `Definitions-dev-${vhost}-definitions.json`);
    const exported = path.join(exports, 'vhost.json');
    await dialogs.save(exported);
    await t.waitFor('the export to be written', async () => (await stat(exported).catch(() => null))?.size > 0);
    await page.waitText('the export toast', 'body', (text) => text.includes('Definitions exported'));
    assert.equal((await stat(exported)).mode & 0o777, 0o600, 'the file is the owner\'s alone');
    assert.deepEqual(JSON.parse(await readFile(exported, 'utf8')), (await api.get(`definitions/${encoded}`)).json);

    // Preview and import into the fresh vhost.
    await page.choose('Import into', fresh, card('Import'));
    await page.click('Choose a definitions file', card('Import'));
    await dialogs.open(exported);
    const preview = await page.waitText('the preview', card('Import'), (text) => text.includes(exported) && text.includes('Queues'));
    assert.match(preview, /Exchanges1/);
    assert.match(preview, /Queues2/);
    await t.screenshot(session, 'definitions-import-card');
    await page.click('Import', `${card('Import')} [data-slot=pending-import]`);
    await page.waitDialog('the import question', (seen) => seen.title === 'Import definitions' && seen.text.includes(`are merged into vhost ${fresh}`));
    await page.click('Import', '[role=dialog]');
    await page.dialogClosed();
    await t.waitFor('the objects in the fresh vhost', async () =>
      JSON.stringify(countsOf((await api.get(`definitions/${encodedFresh}`)).json)) === JSON.stringify(original));

    // Files that are refused before anything is sent.
    const before = JSON.stringify((await api.get(`definitions/${encodedFresh}`)).json);
    for (const [name, text, message] of [
      ['notes.json', 'queues: [a, b]', 'That file is not valid JSON.'],
      ['not-a-list.json', '{"vhosts": [{"name": "never"}], "queues": {"name": "q"}}', 'Queues in that file is not a list.'],
    ]) {
      const file = path.join(exports, name);
      await writeFile(file, text);
      await page.click('Choose a', card('Import'));
      await dialogs.open(file);
      await page.waitText(`the refusal of ${name}`, card('Import'), (seen) => seen.includes(message));
      assert.equal(await page.text(`${card('Import')} [data-slot=pending-import]`), null, 'nothing to import');
    }
    assert.equal(JSON.stringify((await api.get(`definitions/${encodedFresh}`)).json), before, 'nothing was sent');
    assert.equal((await api.get('vhosts/never')).status, 404);
    await t.screenshot(session, 'definitions');

    // Copy to the production profile; the vhost is deleted while the typed confirmation is open.
    await page.choose('Target', 'Definitions production', card('Copy topology to another connection'));
    await page.choose('Vhost', vhost, card('Copy topology to another connection'));
    await page.click('Copy exchanges, queues, bindings and policies', card('Copy topology to another connection'));
    const question = await page.waitDialog('the copy question', (seen) => seen.title === `Copy ${vhost} to Definitions production?`);
    assert.match(question.text, /1 exchanges, 2 queues, 1 bindings, 1 policies, 1 parameters from/);
    assert.match(question.text, /Definitions production is production\. Type/);
    assert.equal((await api.del(`vhosts/${encoded}`)).status, 204);
    await page.keys('type', '--delay', '15', 'Definitions production');
    await page.waitDialog('the typed name to be accepted', (seen) => seen.buttons['Copy topology'] === true);
    await page.keys('key', '--clearmodifiers', 'Return');
    await page.dialogClosed();
    await t.waitFor('the vhost to exist again with the same objects', async () =>
      JSON.stringify(countsOf((await api.get(`definitions/${encoded}`)).json)) === JSON.stringify(original));
    await api.del(`parameters/federation-upstream/${encoded}/defs-up`);
    await api.del(`parameters/federation-upstream/${encodedFresh}/defs-up`);

    await assertSecretNowhere(t, session, secret);
  },
};
