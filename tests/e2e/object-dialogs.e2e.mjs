// The queue, exchange and binding dialogs in the real window against the run's broker, each result
// checked through the management API: a quorum queue, a stream and a classic queue with arguments
// are created (their tabs open); an exchange with an alternate exchange; a headers binding with
// x-match any and typed rows. On a production profile a queue is purged and deleted and an
// exchange deleted, each behind the typed name ("Only if empty" refused first); on a read-only
// profile nothing changes. Screenshots keep each dialog.
import assert from 'node:assert/strict';
import { automation, connectProfiles, managementApi, ownVhost, pageDriver, requirePeer } from './support/brokerViews.mjs';

const tabTitles = (session) => session.execute('return [...document.querySelectorAll("[data-slot=tab]")].map((tab) => tab.textContent);');

export default {
  title: 'queues, exchanges and bindings are created, purged and deleted in their dialogs, behind the typed name on production and not at all on a read-only profile',
  timeoutMs: 300_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = await ownVhost(t, api, peer);
    const v = api.enc(vhost);
    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const ui = pageDriver(t, session, windowId);
    const [dev, prod, readOnly] = await connectProfiles(t, session, peer, [
      { name: 'Dev broker' },
      { name: 'Prod broker', environment: 'production' },
      { name: 'Read-only broker', readOnly: true },
    ]);
    const open = (kind, context) => automation(session, 'openDialog', kind, context);

    // A quorum queue, the default type.
    await open('create-queue', { connectionId: dev, vhost });
    await ui.waitDialog('New queue');
    await ui.type('#cq-name', 'e2e.quorum');
    await t.screenshot(session, 'create-queue');
    await ui.click('Create queue', '[role=dialog]');
    await ui.waitNoDialog();
    let queue = await api.get(`queues/${v}/e2e.quorum`);
    assert.equal(queue.type, 'quorum');
    assert.equal(queue.durable, true);

    // A stream: durable whatever the switches say.
    await open('create-queue', { connectionId: dev, vhost, data: { type: 'stream' } });
    await ui.waitDialog('New stream');
    await ui.type('#cq-name', 'e2e.stream');
    await ui.click('Create stream', '[role=dialog]');
    await ui.waitNoDialog();
    queue = await api.get(`queues/${v}/e2e.stream`);
    assert.equal(queue.type, 'stream');

    // A classic queue with a common argument picked from its list and a custom one.
    await open('create-queue', { connectionId: dev, vhost });
    await ui.waitDialog('New queue');
    await ui.type('#cq-name', 'e2e.classic');
    await ui.click('classic', '[role=dialog]');
    await session.execute('document.querySelector("[aria-label=\'Add a common argument\']").focus();');
    await ui.keys('key', '--clearmodifiers', 'Return');
    await t.waitFor('the list of common arguments', () => ui.exists('[role=listbox]'));
    await ui.keys('type', '--delay', '20', 'Message TTL');
    await ui.keys('key', '--clearmodifiers', 'Return');
    // The list gives the focus back to its trigger as it closes; type only after that.
    await t.waitFor('the list to close', () => session.execute(
      'return document.querySelector("[role=listbox]") === null && document.activeElement?.getAttribute("aria-label") === "Add a common argument";'));
    await ui.type('[aria-label="x-message-ttl value"]', '60000');
    await ui.click('Custom', '[role=dialog]');
    await ui.type('[aria-label="Argument name"]:not([readonly])', 'x-e2e-note');
    await ui.type('[aria-label="x-e2e-note value"]', '007');
    await t.screenshot(session, 'create-queue-classic-arguments');
    await ui.click('Create queue', '[role=dialog]');
    await ui.waitNoDialog();
    queue = await api.get(`queues/${v}/e2e.classic`);
    assert.equal(queue.type, 'classic');
    assert.deepEqual(queue.arguments, { 'x-queue-type': 'classic', 'x-message-ttl': 60000, 'x-e2e-note': 7 });
    const titles = await tabTitles(session);
    for (const name of ['e2e.quorum', 'e2e.stream', 'e2e.classic'])
      assert.ok(titles.some((title) => title.includes(name)), `a tab for ${name}: ${JSON.stringify(titles)}`);

    // An exchange whose unroutable messages go to an alternate exchange.
    await open('create-exchange', { connectionId: dev, vhost });
    await ui.waitDialog('New exchange');
    await ui.type('#cx-name', 'e2e.orders');
    await ui.type('#cx-alt', 'e2e.unrouted');
    await t.screenshot(session, 'create-exchange');
    await ui.click('Create exchange', '[role=dialog]');
    await ui.waitNoDialog();
    const exchange = await api.get(`exchanges/${v}/e2e.orders`);
    assert.equal(exchange.type, 'topic');
    assert.deepEqual(exchange.arguments, { 'alternate-exchange': 'e2e.unrouted' });

    // A headers binding: x-match any first, then the typed rows.
    await api.put(`exchanges/${v}/e2e.match`, { type: 'headers', durable: true });
    await open('create-binding', { connectionId: dev, vhost, data: { destinationType: 'queue', destination: 'e2e.classic' } });
    await ui.waitDialog('Add binding');
    await ui.select('[aria-label="Source exchange"]', 'e2e.match');
    await ui.select('[aria-label="x-match"]', 'any');
    await ui.click('Add header', '[role=dialog]');
    await ui.click('Add header', '[role=dialog]');
    await ui.type('[data-slot=binding-argument]:nth-of-type(1) [aria-label="Argument key"]', 'region');
    await ui.type('[data-slot=binding-argument]:nth-of-type(1) [aria-label="Argument value"]', 'eu');
    await ui.type('[data-slot=binding-argument]:nth-of-type(2) [aria-label="Argument key"]', 'tier');
    await ui.select('[data-slot=binding-argument]:nth-of-type(2) [aria-label="Argument type"]', 'number');
    await ui.type('[data-slot=binding-argument]:nth-of-type(2) [aria-label="Argument value"]', '2');
    await t.screenshot(session, 'create-binding-headers');
    await ui.click('Add binding', '[role=dialog]');
    await ui.waitNoDialog();
    const bindings = await api.get(`bindings/${v}/e/e2e.match/q/e2e.classic`);
    assert.deepEqual(bindings.map((binding) => [binding.routing_key, binding.arguments]), [['', { 'x-match': 'any', region: 'eu', tier: 2 }]]);

    // Production: purge behind the typed name.
    for (let index = 0; index < 3; index += 1)
      await api.post(`exchanges/${v}/amq.default/publish`, { properties: {}, routing_key: 'e2e.classic', payload: `m${index}`, payload_encoding: 'string' });
    await t.waitFor('3 ready messages in e2e.classic', async () => (await api.get(`queues/${v}/e2e.classic`)).messages_ready === 3, { timeoutMs: 60_000 });
    await open('purge-queue', { connectionId: prod, vhost, name: 'e2e.classic' });
    await ui.waitDialog('Purge e2e.classic?');
    await t.waitFor('the purge button to name the count', async () => (await ui.text('[role=dialog] [data-slot=dialog-footer]'))?.includes('Purge 3 messages'));
    assert.equal(await ui.clickNow('Purge 3 messages', '[role=dialog]'), false, 'purge waits for the typed name');
    await ui.type('[aria-label="Type e2e.classic to confirm"]', 'e2e.classic');
    await t.screenshot(session, 'purge-queue');
    await ui.click('Purge 3 messages', '[role=dialog]');
    await ui.waitNoDialog();
    await t.waitFor('0 ready after the purge', async () => (await api.get(`queues/${v}/e2e.classic`)).messages_ready === 0, { timeoutMs: 60_000 });

    // Production: "Only if empty" is refused while a message waits; then the queue goes, with its tab.
    await api.post(`exchanges/${v}/amq.default/publish`, { properties: {}, routing_key: 'e2e.quorum', payload: 'keep', payload_encoding: 'string' });
    await t.waitFor('1 message in e2e.quorum', async () => (await api.get(`queues/${v}/e2e.quorum`)).messages === 1, { timeoutMs: 60_000 });
    // The queue's tab on the production connection closes with it; the one on the other stays.
    assert.equal(await automation(session, 'openTab', prod, { kind: 'queue', vhost, name: 'e2e.quorum' }), true);
    const quorumTabs = async () => (await tabTitles(session)).filter((title) => title.includes('e2e.quorum')).length;
    await t.waitFor('two e2e.quorum tabs', async () => (await quorumTabs()) === 2);
    await open('delete-queue', { connectionId: prod, vhost, name: 'e2e.quorum' });
    await ui.waitDialog('Delete e2e.quorum?');
    await ui.click('Only if empty', '[role=dialog]');
    await ui.type('[aria-label="Type e2e.quorum to confirm"]', 'e2e.quorum');
    await t.screenshot(session, 'delete-queue');
    await ui.click('Delete queue', '[role=dialog]');
    await ui.waitToast('Delete failed', (text) => text.startsWith('Delete failed'));
    assert.equal(await ui.dialogTitle(), 'Delete e2e.quorum?', 'the dialog stays after the refusal');
    assert.ok(await api.find(`queues/${v}/e2e.quorum`), 'the queue is still there');
    await ui.click('Only if empty', '[role=dialog]');
    await ui.click('Delete queue', '[role=dialog]');
    await ui.waitNoDialog();
    assert.equal(await api.find(`queues/${v}/e2e.quorum`), null);
    await t.waitFor('the production tab of the queue to close', async () => (await quorumTabs()) === 1);

    // Production: the exchange goes after its name is typed in the confirmation.
    await open('delete-exchange', { connectionId: prod, vhost, name: 'e2e.orders' });
    await ui.waitDialog('Delete exchange');
    await t.screenshot(session, 'delete-exchange');
    await ui.click('Delete exchange', '[role=dialog] [data-slot=dialog-footer]');
    await t.waitFor('the typed confirmation', () => ui.exists('#confirm-typed'));
    await ui.type('#confirm-typed', 'e2e.orders');
    await ui.keys('key', '--clearmodifiers', 'Return');
    await ui.waitNoDialog();
    assert.equal(await api.find(`exchanges/${v}/e2e.orders`), null);

    // Read-only: nothing can be submitted, and nothing changes.
    await open('create-queue', { connectionId: readOnly, vhost });
    await ui.waitDialog('New queue');
    await ui.type('#cq-name', 'e2e.readonly');
    await ui.keys('key', '--clearmodifiers', 'Return');
    assert.equal(await ui.clickNow('Create queue', '[role=dialog]'), false, 'Create queue is disabled');
    await t.screenshot(session, 'create-queue-read-only');
    await ui.keys('key', '--clearmodifiers', 'Escape');
    await ui.waitNoDialog();
    await open('delete-queue', { connectionId: readOnly, vhost, name: 'e2e.classic' });
    await ui.waitDialog('Delete e2e.classic?');
    assert.equal(await ui.clickNow('Delete queue', '[role=dialog]'), false, 'Delete queue is disabled');
    await ui.keys('key', '--clearmodifiers', 'Escape');
    await ui.waitNoDialog();
    assert.equal(await api.find(`queues/${v}/e2e.readonly`), null);
    assert.ok(await api.find(`queues/${v}/e2e.classic`));
  },
};
