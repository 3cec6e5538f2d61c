// The queues and exchanges tabs in the real window against the run's broker, on a production
// profile: three queues chosen with the pointer are deleted at once after the connection's name is
// typed, and the broker no longer has them; Delete on a queue holding ready messages opens the purge
// dialog, and the broker's depth reaches 0. The exchanges tab leaves the system exchanges out.
// Screenshots keep both lists.
import assert from 'node:assert/strict';
import { connectProfiles, managementApi, ownVhost, pageDriver, requirePeer } from './support/brokerViews.mjs';
import { chooseMenuItem, openView, pressRow, waitRows } from './support/clusterViews.mjs';

const nameColumn = 2;

export default {
  title: 'three queues are deleted at once behind the typed connection name, Delete purges a queue through its dialog, and the exchanges list leaves system exchanges out',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = await ownVhost(t, api, peer);
    const v = api.enc(vhost);
    const doomed = ['e2e.old-1', 'e2e.old-2', 'e2e.old-3'];
    for (const queue of [...doomed, 'e2e.keep', 'e2e.backlog'])
      await api.put(`queues/${v}/${queue}`, { durable: true, arguments: { 'x-queue-type': 'classic' } });
    await api.put(`exchanges/${v}/e2e.orders`, { type: 'topic', durable: true });
    for (let index = 0; index < 3; index += 1)
      await api.post(`exchanges/${v}/amq.default/publish`, { properties: {}, routing_key: 'e2e.backlog', payload: `m${index}`, payload_encoding: 'string' });
    await t.waitFor('3 ready messages in e2e.backlog', async () => (await api.get(`queues/${v}/e2e.backlog`)).messages_ready === 3,
      { timeoutMs: 60_000, intervalMs: 500 });

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const ui = pageDriver(t, session, windowId);
    const [prod] = await connectProfiles(t, session, peer, [{ name: 'Prod broker', environment: 'production' }]);
    await openView(t, session, prod, { kind: 'queues', vhost }, 'queues-view');
    await waitRows(t, session, 'Queues', 'the five queues, fullest first', (rows) => rows.length === 5 && rows[0][nameColumn] === 'e2e.backlog');

    // Three chosen with Ctrl held, deleted from the menu once the connection's name is typed.
    await pressRow(t, session, windowId, 'Queues', doomed[0]);
    for (const queue of doomed.slice(1))
      await pressRow(t, session, windowId, 'Queues', queue, { modifiers: ['ctrl'] });
    await ui.waitText('the selection', '[data-inspector][aria-label=Selection]', (text) => text.startsWith('3 queues selected'));
    await t.screenshot(session, 'queues');
    await pressRow(t, session, windowId, 'Queues', doomed[2], { button: 3 });
    await chooseMenuItem(t, session, 'Delete 3 queues…');
    await ui.waitDialog('Delete 3 queues');
    assert.match(await ui.text('[role=dialog]'), /This deletes 3 queues with their messages: e2e\.old-\d, e2e\.old-\d, e2e\.old-\d\./);
    assert.equal(await ui.clickNow('Delete', '[role=dialog] [data-slot=dialog-footer]'), false, 'deleting waits for the typed name');
    await ui.type('#confirm-typed', 'Prod broker');
    await ui.click('Delete', '[role=dialog] [data-slot=dialog-footer]');
    await ui.waitToast('Deleted 3 queues', (text) => text.startsWith('Deleted 3 queues'));
    for (const queue of doomed)
      assert.equal(await api.find(`queues/${v}/${queue}`), null, `${queue} is gone`);
    assert.ok(await api.find(`queues/${v}/e2e.keep`), 'the queue not chosen stays');
    await waitRows(t, session, 'Queues', 'the two queues left', (rows) => rows.length === 2);

    // Delete on one queue with ready messages only opens the purge dialog.
    await pressRow(t, session, windowId, 'Queues', 'e2e.backlog');
    await ui.keys('key', 'Delete');
    await ui.waitDialog('Purge e2e.backlog?');
    await ui.type('[aria-label="Type e2e.backlog to confirm"]', 'e2e.backlog');
    await ui.click('Purge 3 messages', '[role=dialog]');
    await ui.waitNoDialog();
    await t.waitFor('the broker to hold no message in e2e.backlog', async () => (await api.get(`queues/${v}/e2e.backlog`)).messages === 0,
      { timeoutMs: 60_000, intervalMs: 500 });

    // The exchanges of the vhost, without amq.* and the default exchange.
    await openView(t, session, prod, { kind: 'exchanges', vhost }, 'exchanges-view');
    const exchanges = await waitRows(t, session, 'Exchanges', 'the exchanges', (rows) => rows.length === 1);
    assert.equal(exchanges[0][1], 'e2e.orders');
    await t.screenshot(session, 'exchanges');
  },
};
