// The exchange tab in the real window against the run's broker: an exchange bound to a queue with
// the routing keys "#", "a b", "a+b", "a~b" and "" lists the five; unbinding "a+b" leaves exactly the
// other four on the broker; five messages published from its Publish view raise the queue's depth by
// five. A screenshot keeps the bindings.
import assert from 'node:assert/strict';
import { connectProfiles, managementApi, ownVhost, pageDriver, requirePeer } from './support/brokerViews.mjs';
import { clickInRow, openView, waitRows } from './support/clusterViews.mjs';

const keyColumn = 3;
const form = '[data-slot=publish-form]';

export default {
  title: 'unbinding "a+b" from an exchange leaves its other four bindings, and five messages published from its Publish view reach the bound queue',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = await ownVhost(t, api, peer);
    const v = api.enc(vhost);
    await api.put(`exchanges/${v}/e2e.routes`, { type: 'topic', durable: true });
    await api.put(`queues/${v}/e2e.sink`, { durable: true, arguments: { 'x-queue-type': 'classic' } });
    const keys = ['#', 'a b', 'a+b', 'a~b', ''];
    for (const key of keys)
      await api.post(`bindings/${v}/e/e2e.routes/q/e2e.sink`, { routing_key: key });
    const brokerKeys = async () => (await api.get(`bindings/${v}/e/e2e.routes/q/e2e.sink`)).map((binding) => binding.routing_key).sort();

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const ui = pageDriver(t, session, windowId);
    const [dev] = await connectProfiles(t, session, peer, [{ name: 'Dev broker' }]);
    await openView(t, session, dev, { kind: 'exchange', vhost, name: 'e2e.routes', view: 'bindings' }, 'exchange-bindings');
    const rows = await waitRows(t, session, 'Bindings from this exchange', 'the five bindings', (found) => found.length === 5);
    assert.deepEqual(rows.map((row) => row[keyColumn]).sort(), ['""', '#', 'a b', 'a+b', 'a~b']);
    await t.screenshot(session, 'exchange-bindings');

    await clickInRow(t, session, windowId, 'Bindings from this exchange', 'a+b', 'Unbind');
    await ui.waitDialog('Remove binding');
    assert.match(await ui.text('[role=dialog]'), /Unbind e2e\.routes from queue e2e\.sink \(routing key a\+b\)\? Messages stop flowing through it\./);
    await ui.click('Unbind', '[role=dialog] [data-slot=dialog-footer]');
    await ui.waitToast('Binding removed', (text) => text.startsWith('Binding removed'));
    assert.deepEqual(await brokerKeys(), ['', '#', 'a b', 'a~b']);
    await waitRows(t, session, 'Bindings from this exchange', 'the four bindings left', (found) => found.length === 4);

    // Five messages from the Publish view, with the routing key it suggests.
    await ui.click('Publish', '[data-slot=exchange-view] [role=group][aria-label=View]');
    await t.waitFor('the publish form', () => ui.exists(form), { timeoutMs: 60_000 });
    await ui.type(`${form} [aria-label=Times]`, '5');
    await ui.click('Publish 5 times', form);
    await ui.waitToast('of five published messages', (text) => text.includes('5 messages published'));
    await t.waitFor('5 messages in e2e.sink', async () => (await api.get(`queues/${v}/e2e.sink`)).messages === 5, { timeoutMs: 60_000, intervalMs: 500 });
  },
};
