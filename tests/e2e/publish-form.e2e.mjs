// The publish form in the real window against the run's broker (shown on its own through the page's
// automation hook until a view hosts it): a message with headers and properties is published 10
// times to where the form predicts, and a fetched copy is what was sent; a blank number header, bad
// base64, a priority of "1x" and one of 300 each show their text and send nothing; a message no
// binding routes, on an exchange with an alternate exchange, shows the note and still arrives.
import assert from 'node:assert/strict';
import { automation, connectProfiles, managementApi, ownVhost, pageDriver, requirePeer } from './support/brokerViews.mjs';

const form = '[data-slot=publish-form]';
const banner = `${form} [data-slot=banner]`;

export default {
  title: 'the publish form predicts the queues, publishes 10 messages as composed, refuses bad input without sending, and names an alternate exchange it cannot follow',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = await ownVhost(t, api, peer);
    const v = api.enc(vhost);
    await api.put(`exchanges/${v}/e2e.events`, { type: 'topic', durable: true });
    await api.put(`exchanges/${v}/e2e.fallback`, { type: 'fanout', durable: true });
    await api.put(`exchanges/${v}/e2e.guarded`, { type: 'direct', durable: true, arguments: { 'alternate-exchange': 'e2e.fallback' } });
    for (const queue of ['e2e.orders', 'e2e.all', 'e2e.fallback.q'])
      await api.put(`queues/${v}/${queue}`, { durable: true, arguments: { 'x-queue-type': 'classic' } });
    await api.post(`bindings/${v}/e/e2e.events/q/e2e.orders`, { routing_key: 'order.*' });
    await api.post(`bindings/${v}/e/e2e.events/q/e2e.all`, { routing_key: '#' });
    await api.post(`bindings/${v}/e/e2e.fallback/q/e2e.fallback.q`, { routing_key: '' });
    await api.post(`bindings/${v}/e/e2e.guarded/q/e2e.orders`, { routing_key: 'orders' });

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const ui = pageDriver(t, session, windowId);
    const [dev] = await connectProfiles(t, session, peer, [{ name: 'Dev broker' }]);
    assert.equal(await automation(session, 'showPublishForm', { connectionId: dev, vhost, exchange: 'e2e.events', routingKey: 'order.created', payload: '{"id": 7}' }), true);
    await ui.waitText('the prediction', `${form} [data-slot=routing-summary]`, (text) => text === 'Delivered to 2 queues');
    const routes = await session.execute(`return [...document.querySelectorAll('${form} [data-slot=route]')].map((row) => row.textContent);`);
    assert.deepEqual(routes.sort(), ['e2e.all#', 'e2e.ordersorder.*']);

    // Headers, properties and ten repetitions.
    await ui.click('Add header', form);
    await ui.click('Add header', form);
    await ui.type('[data-slot=header-row]:nth-of-type(1) [aria-label="Header key"]', 'region');
    await ui.type('[data-slot=header-row]:nth-of-type(1) [aria-label="Header value"]', 'eu');
    await ui.type('[data-slot=header-row]:nth-of-type(2) [aria-label="Header key"]', 'tier');
    await ui.select('[data-slot=header-row]:nth-of-type(2) [aria-label="Header type"]', 'number');
    await ui.type('[data-slot=header-row]:nth-of-type(2) [aria-label="Header value"]', '3');
    await ui.type('#pub-priority', '5');
    await ui.type('#pub-message-id', 'e2e-message-1');
    await ui.type('#pub-correlation-id', 'e2e-correlation');
    await ui.type(`${form} [aria-label=Times]`, '10');
    await t.screenshot(session, 'publish-form');
    await ui.click('Publish 10 times', form);
    await ui.waitToast('of 10 routed messages', (text) => text.includes('10 messages published, routed to 2 queues'));
    await t.waitFor('10 messages in e2e.orders', async () => (await api.get(`queues/${v}/e2e.orders`)).messages === 10, { timeoutMs: 60_000 });
    await t.waitFor('10 messages in e2e.all', async () => (await api.get(`queues/${v}/e2e.all`)).messages === 10, { timeoutMs: 60_000 });
    const [message] = await api.post(`queues/${v}/e2e.orders/get`, { count: 1, ackmode: 'ack_requeue_true', encoding: 'auto' });
    assert.equal(message.payload, '{"id": 7}');
    assert.equal(message.routing_key, 'order.created');
    assert.equal(message.exchange, 'e2e.events');
    assert.deepEqual(message.properties, {
      content_type: 'application/json',
      correlation_id: 'e2e-correlation',
      delivery_mode: 2,
      headers: { region: 'eu', tier: 3 },
      message_id: 'e2e-message-1',
      priority: 5,
    });

    // Bad input: each shows its text, keeps Publish disabled, and sends nothing.
    const blocked = async (text) => {
      await ui.waitText(`the banner "${text}"`, banner, (shown) => shown.includes(text));
      assert.equal(await ui.clickNow('Publish', form), false, `Publish is disabled for ${text}`);
      await ui.keys('key', '--clearmodifiers', 'ctrl+Return');
    };
    await ui.click('Add header', form);
    await ui.type('[data-slot=header-row]:nth-of-type(3) [aria-label="Header key"]', 'count');
    await ui.select('[data-slot=header-row]:nth-of-type(3) [aria-label="Header type"]', 'number');
    await blocked('Header "count" is not a number');
    await session.execute(`document.querySelectorAll('${form} [aria-label="Remove header"]')[2].click();`);
    await ui.click('Base64', form);
    await ui.type(`${form} [aria-label=Payload]`, 'not base64!');
    await blocked('Payload is not valid base64');
    await ui.click('Text', form);
    await ui.type('#pub-priority', '1x');
    await blocked('Priority is a number');
    await ui.type('#pub-priority', '300');
    await blocked('Priority is a number');
    await t.screenshot(session, 'publish-form-refused');
    await ui.type('#pub-priority', '');
    // Figures lag the statistics interval: wait past it before counting again.
    await new Promise((resolve) => setTimeout(resolve, 2500));
    assert.equal((await api.get(`queues/${v}/e2e.orders`)).messages, 10, 'nothing more was sent');

    // An alternate exchange: no binding matches, the form says why it can't tell, the message arrives.
    await ui.select(`${form} [aria-label=Exchange]`, 'e2e.guarded');
    await ui.type(`${form} [aria-label="Routing key"]`, 'nomatch');
    await ui.type(`${form} [aria-label=Times]`, '1');
    await ui.waitText('the alternate-exchange note', `${form} [data-slot=routing-warning]`, (text) => text.includes("Alternate exchanges aren't followed here"));
    await t.screenshot(session, 'publish-form-alternate-exchange');
    await ui.click('Publish', form);
    await ui.waitToast('of the routed message', (text) => text.includes('Message published, routed') && !text.includes('routed to'));
    await t.waitFor('the message in e2e.fallback.q', async () => (await api.get(`queues/${v}/e2e.fallback.q`)).messages === 1, { timeoutMs: 60_000 });
  },
};
