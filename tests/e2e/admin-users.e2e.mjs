// The Users section against the run's broker: a user is created in the dialog with tags, a password and
// access to a vhost, and logs in with that password; its tags change and the password still works;
// permissions, topic permissions and a user limit set in the inspector are read back from the broker;
// two users are deleted together. Afterwards the password is in no log line, no file of the data folder
// and nowhere in the page. Screenshots keep the dialog and the section with its inspector.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';

import { connectProfile, managementApi, openAdmin, pageDriver, requirePeer, uniqueName } from './support/admin.mjs';

/** Every file below a folder. */
async function filesBelow(folder) {
  const found = [];
  for (const entry of await readdir(folder, { withFileTypes: true }).catch(() => [])) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory())
      found.push(...await filesBelow(full));
    else if (entry.isFile())
      found.push(full);
  }
  return found;
}

export default {
  title: 'a user is created with tags, password and access, keeps its password through a tag change, gets permissions, topic permissions and a limit, two users are deleted together, and the password leaks nowhere',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = uniqueName('e2e-users-vhost');
    const user = uniqueName('e2e-user');
    const bulk = [`${user}-bulk-a`, `${user}-bulk-b`];
    const password = `pw-${randomBytes(8).toString('hex')}`;
    t.defer(async () => {
      for (const name of [user, ...bulk])
        await api.del(`users/${name}`);
      await api.del(`vhosts/${vhost}`);
    });
    assert.equal((await api.put(`vhosts/${vhost}`)).status, 201);
    for (const name of bulk)
      assert.equal((await api.put(`users/${name}`, { password: randomBytes(8).toString('hex'), tags: [] })).status, 201);

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    await connectProfile(t, session, peer, { name: 'Admin users' });
    await openAdmin(t, session, 'Admin users', 'Users');
    await page.waitRows('Users', (rows) => rows.some((row) => row[1] === peer.user), 'the broker\'s users');

    // A new user with two tags, a password and access to the scenario's vhost.
    await page.click('New user', '[data-section=users] [data-slot=view-toolbar]');
    await page.waitDialog('the new-user dialog', (dialog) => dialog.title === 'New user');
    await page.type('Username', user, '[role=dialog]');
    await page.type('Password', password, '[role=dialog]');
    await page.type('Confirm password', password, '[role=dialog]');
    await page.click('management', '[role=dialog]');
    await page.click('monitoring', '[role=dialog]');
    await page.choose('Initial access', vhost, '[role=dialog]');
    await page.waitDialog('the access fields', (dialog) => dialog.text.includes('configure'));
    await t.screenshot(session, 'create-user-dialog');
    await page.click('Create user', '[role=dialog]');
    await page.dialogClosed();
    const inspector = '[aria-label=User]';
    // The new user is selected once the list has it; before that the first row is.
    await page.waitInspector('User', user);

    let stored = (await api.get(`users/${user}`)).json;
    assert.deepEqual(stored.tags, ['management', 'monitoring']);
    assert.deepEqual((await api.get(`permissions/${vhost}/${user}`)).json, { user, vhost, configure: '.*', write: '.*', read: '.*' });
    assert.equal((await api.get('whoami', { user, password })).status, 200, 'the new user logs in with its password');

    // New tags keep the password.
    await page.click('policymaker', inspector);
    await page.click('Save tags', inspector);
    await t.waitFor('the new tags on the broker', async () => (await api.get(`users/${user}`)).json?.tags?.includes('policymaker'));
    stored = (await api.get(`users/${user}`)).json;
    assert.deepEqual(stored.tags, ['management', 'monitoring', 'policymaker']);
    assert.equal((await api.get('whoami', { user, password })).status, 200, 'the password survives the tag change');

    // Permissions: the read pattern of the vhost, saved with Enter.
    await page.type(`${vhost} read`, '^e2e', inspector);
    await page.keys('key', '--clearmodifiers', 'Return');
    await t.waitFor('the read pattern on the broker', async () => (await api.get(`permissions/${vhost}/${user}`)).json?.read === '^e2e');

    // Topic permissions on the vhost the user can access.
    const topics = `${inspector} [aria-label="Topic permissions"]`;
    await page.choose('Vhost for topic permissions', vhost, topics);
    await page.click('Grant', topics);
    await t.waitFor('the topic permissions on the broker', async () => {
      const answer = await api.get(`topic-permissions/${vhost}/${user}`);
      return answer.status === 200 && answer.json?.[0]?.exchange === 'amq.topic' ? answer.json : null;
    });
    assert.deepEqual((await api.get(`topic-permissions/${vhost}/${user}`)).json.map(({ exchange, write, read }) => ({ exchange, write, read })),
      [{ exchange: 'amq.topic', write: '.*', read: '.*' }]);

    // A user limit.
    await page.type('max-connections', '5', `${inspector} [aria-label=Limits]`);
    await page.keys('key', '--clearmodifiers', 'Return');
    await t.waitFor('the user limit on the broker', async () => {
      const limits = (await api.get(`user-limits/${user}`)).json;
      return limits?.[0]?.value?.['max-connections'] === 5;
    });
    await page.waitRows('Users', (rows) => rows.some((row) => row[1] === user && row.at(-1) === 'connections 5'), 'the limit in the table');
    await t.screenshot(session, 'users-inspector');

    // Two users at once: filtered, all selected with Ctrl+A, deleted from the toolbar.
    await page.type('Filter by name or tag', `${user}-bulk`);
    await page.waitRows('Users', (rows) => rows.length === 2, 'the two users to delete');
    await session.execute('document.querySelector("[role=grid][aria-label=Users]").closest("[data-slot=data-table]").focus(); return true;');
    await page.keys('key', '--clearmodifiers', 'ctrl+a');
    await page.click('Delete 2 users', '[data-section=users] [data-slot=view-toolbar]');
    const question = await page.waitDialog('the delete question', (dialog) => dialog.title === 'Delete 2 users');
    assert.match(question.text, new RegExp(`${bulk[0]}, ${bulk[1]} and their permissions are removed`));
    await page.click('Delete 2 users', '[role=dialog]');
    await page.dialogClosed();
    await t.waitFor('both users to be gone', async () => {
      const answers = await Promise.all(bulk.map((name) => api.get(`users/${name}`)));
      return answers.every((answer) => answer.status === 404);
    });

    // The password is nowhere but on the broker.
    const lines = await t.logLines();
    assert.ok(lines.some((line) => line.includes(`PUT users/${user}`)), 'the creation was logged with its path');
    assert.deepEqual(lines.filter((line) => line.includes(password)), [], 'no log line holds the password');
    for (const file of await filesBelow(t.dataDir))
      assert.ok(!(await readFile(file)).includes(password), `${path.relative(t.dataDir, file)} holds no password`);
    const html = await session.execute('return document.documentElement.outerHTML;');
    assert.ok(!html.includes(password), 'the page holds no password');
    const pageErrors = lines.filter((line) => line.includes(' [webview] ') && / ERROR /.test(line));
    assert.deepEqual(pageErrors, [], 'the page reported no error');
  },
};
