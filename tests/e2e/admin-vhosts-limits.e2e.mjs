// Virtual hosts and limits on a production profile against the run's broker: a vhost is created in the
// dialog (the log shows the grant to the session's user), a max-queues limit of 1 set from the Limits
// section's new-limit bar refuses a second queue, clearing it lets the queue in, and deleting the vhost
// waits until its name is typed. Screenshots keep the vhosts, the new-limit bar and the typed delete.
import assert from 'node:assert/strict';

import { connectProfile, managementApi, openAdmin, pageDriver, requirePeer, uniqueName } from './support/admin.mjs';

export default {
  title: 'on a production profile a vhost is created, a max-queues limit refuses a second queue until it is cleared, and the vhost is deleted only once its name is typed',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = uniqueName('e2e-vhost');
    const encoded = encodeURIComponent(vhost);
    t.defer(() => api.del(`vhosts/${encoded}`));

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    await connectProfile(t, session, peer, { name: 'Admin production', environment: 'production' });
    await openAdmin(t, session, 'Admin production', 'Virtual hosts');
    await page.waitRows('Virtual hosts', (rows) => rows.some((row) => row[1] === '/'), 'the broker\'s vhosts');

    // A new vhost; the session's user is granted access to it.
    await page.click('New virtual host', '[data-section=vhosts] [data-slot=view-toolbar]');
    await page.waitDialog('the new-vhost dialog', (dialog) => dialog.title === 'New virtual host');
    await page.type('Name', vhost, '[role=dialog]');
    await page.type('Description', 'made by an end-to-end scenario', '[role=dialog]');
    await page.click('quorum', '[role=dialog]');
    await page.click('Create virtual host', '[role=dialog]');
    await page.dialogClosed();
    const created = (await api.get(`vhosts/${encoded}`)).json;
    assert.equal(created.description, 'made by an end-to-end scenario');
    assert.equal(created.default_queue_type, 'quorum');
    await t.waitForLogLine('of the grant to the session\'s user', (line) => line.message.startsWith(`PUT permissions/${encoded}/${peer.user} `));
    await page.waitRows('Virtual hosts', (rows) => rows.some((row) => row[1] === vhost), 'the new vhost in the table');
    await page.waitInspector('Virtual host', vhost);
    await t.screenshot(session, 'vhosts');

    // One queue in it, then a limit of one from the Limits section.
    assert.equal((await api.put(`queues/${encoded}/first`, { durable: true, arguments: { 'x-queue-type': 'classic' } })).status, 201);
    await openAdmin(t, session, 'Admin production', 'Limits');
    await page.click('New limit', '[data-section=limits] [data-slot=view-toolbar]');
    const bar = '[data-slot=new-limit-bar]';
    await page.choose('Target', vhost, bar);
    await page.choose('Limit', 'max-queues', bar);
    await page.type('Maximum', '1', bar);
    await t.screenshot(session, 'limits-new-limit-bar');
    await page.click('Set limit', bar);
    await t.waitFor('the limit on the broker', async () => (await api.get(`vhost-limits/${encoded}`)).json?.[0]?.value?.['max-queues'] === 1);
    await page.waitRows('Limits', (rows) => rows.some((row) => row[2] === vhost && row[3] === 'max-queues' && row[4] === '1'), 'the limit in the table');

    const second = await api.put(`queues/${encoded}/second`, { durable: true, arguments: { 'x-queue-type': 'classic' } });
    assert.equal(second.status, 400);
    assert.match(second.json.reason, new RegExp(`queue limit in vhost '${vhost}' .*is reached`));

    // Clearing it asks nothing and lets the second queue in.
    await session.execute(`
      const row = [...document.querySelectorAll('[role=grid][aria-label=Limits] tbody tr')].find((tr) => tr.textContent.includes(arguments[0]));
      row.querySelector('button[title="Remove the limit"]').click();
      return true;`, [vhost]);
    await t.waitFor('the limit to be gone', async () => ((await api.get(`vhost-limits/${encoded}`)).json ?? []).length === 0);
    assert.equal(await page.dialog(), null, 'clearing a limit asks nothing');
    assert.equal((await api.put(`queues/${encoded}/second`, { durable: true, arguments: { 'x-queue-type': 'classic' } })).status, 201);

    // Deleting the vhost waits for its name; the new vhost is still the one selected.
    await openAdmin(t, session, 'Admin production', 'Virtual hosts');
    await page.waitInspector('Virtual host', vhost);
    await page.click('Delete', '[aria-label="Virtual host"] header');
    let question = await page.waitDialog('the delete question', (dialog) => dialog.title === `Delete virtual host ${vhost}`);
    assert.match(question.text, /Admin production is production\. Type/);
    assert.equal(question.buttons['Delete virtual host'], false, 'the delete waits for the name');
    await page.keys('type', '--delay', '15', vhost);
    question = await page.waitDialog('the typed name to be accepted', (dialog) => dialog.buttons['Delete virtual host'] === true);
    await t.screenshot(session, 'vhost-typed-delete');
    await page.keys('key', '--clearmodifiers', 'Return');
    await page.dialogClosed();
    await t.waitFor('the vhost to be gone', async () => (await api.get(`vhosts/${encoded}`)).status === 404);
    await page.waitRows('Virtual hosts', (rows) => !rows.some((row) => row[1] === vhost), 'the vhost to leave the table');
  },
};
