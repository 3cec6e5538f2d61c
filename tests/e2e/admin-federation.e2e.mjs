// Federation against the run's broker: in vhost B an upstream to vhost A of the same broker, its URI
// holding a scenario user's password, and a policy federating the exchange fed.x; the link reaches
// "running" and a message published to A's fed.x reaches the queue bound in B. The URI shows masked, and
// the password is nowhere in the page, the log or the data folder.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';

import { connectProfile, managementApi, openAdmin, pageDriver, requirePeer, uniqueName } from './support/admin.mjs';
import { addSetting, assertSecretNowhere, brokerAmqpPort, pressRowWith, scenarioUser, scenarioVhost } from './support/adminTopology.mjs';

export default {
  title: 'an upstream to another vhost with a policy federating fed.x runs its link and carries a message, its URI password masked everywhere',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const a = uniqueName('e2e-fed-a');
    const b = uniqueName('e2e-fed-b');
    const encodedA = await scenarioVhost(t, api, peer, a);
    const encodedB = await scenarioVhost(t, api, peer, b);
    const user = uniqueName('e2e-fed-user');
    const password = `fed-${randomBytes(8).toString('hex')}`;
    await scenarioUser(t, api, user, password, [a]);
    for (const vhost of [encodedA, encodedB])
      assert.equal((await api.put(`exchanges/${vhost}/fed.x`, { type: 'fanout', durable: true })).status, 201);
    assert.equal((await api.put(`queues/${encodedB}/fed.q`, { durable: true })).status, 201);
    assert.equal((await api.request('POST', `bindings/${encodedB}/e/fed.x/q/fed.q`, { routing_key: '' })).status, 201);
    const uri = `amqp://${user}:${password}@127.0.0.1:${brokerAmqpPort()}/${encodedA}`;

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    await connectProfile(t, session, peer, { name: 'Federation dev' });
    const dialog = '[role=dialog]';

    // The upstream, added in its dialog: the section opens focused on it.
    await openAdmin(t, session, 'Federation dev', 'Federation');
    await page.click('New upstream', '[data-section=federation] [data-slot=view-toolbar]');
    await page.waitDialog('the new-upstream dialog', (seen) => seen.title === 'New upstream');
    await page.type('Name', 'to-a', dialog);
    await page.choose('Virtual host', b, dialog);
    await page.type('URI', uri, dialog);
    await page.click('Add upstream', dialog);
    await page.dialogClosed();
    const stored = (await api.get(`parameters/federation-upstream/${encodedB}/to-a`)).json;
    assert.equal(stored.value.uri, uri);
    assert.equal(stored.value['ack-mode'], 'on-confirm');

    // The policy that federates fed.x in B.
    await openAdmin(t, session, 'Federation dev', 'Policies');
    await page.click('New policy', '[data-section=policies] [data-slot=view-toolbar]');
    await page.waitDialog('the new-policy dialog', (seen) => seen.title === 'New policy');
    await page.type('Name', 'federate-fed-x', dialog);
    await page.choose('Virtual host', b, dialog);
    await page.type('Pattern', '^fed\\.x$', dialog);
    await page.choose('Apply to', 'exchanges', dialog);
    await addSetting(t, session, page, 'federation-upstream');
    await page.type('federation-upstream', 'to-a', dialog);
    await page.click('Create policy', dialog);
    await page.dialogClosed();

    // The link runs; the section shows it with its URI masked.
    await t.waitFor('the federation link to run', async () => {
      const links = (await api.get(`federation-links/${encodedB}`)).json ?? [];
      return links.some((link) => link.upstream === 'to-a' && link.exchange === 'fed.x' && link.status === 'running');
    }, { timeoutMs: 60_000 });
    await openAdmin(t, session, 'Federation dev', 'Federation');
    await page.type('Filter', 'to-a');
    await pressRowWith(t, session, 'Federation upstreams', 'to-a');
    const masked = `amqp://${user}:***@127.0.0.1:${brokerAmqpPort()}/${encodedA}`;
    await page.waitRows('Federation upstreams', (rows) => rows.some((row) => row.includes('to-a') && row.includes(masked)), 'the upstream with its URI masked');
    await page.waitText('its running link in the inspector', '[aria-label=Upstream]', (text) => /Links · [1-9]/.test(text) && text.includes('running'));
    await t.screenshot(session, 'federation-upstreams');
    await page.click('Links', '[data-section=federation] [data-slot=view-toolbar]');
    await page.waitRows('Federation links', (rows) => rows.some((row) => row.includes('running') && row.includes('fed.x')), 'the running link');
    await t.screenshot(session, 'federation-links');

    // A message published to A's fed.x reaches the queue bound in B.
    const published = await api.request('POST', `exchanges/${encodedA}/fed.x/publish`, { properties: {}, routing_key: '', payload: 'across', payload_encoding: 'string' });
    assert.equal(published.json?.routed, true, published.text);
    const [message] = await t.waitFor('the message in B', async () => {
      const got = await api.request('POST', `queues/${encodedB}/fed.q/get`, { count: 1, ackmode: 'ack_requeue_false', encoding: 'auto' });
      return Array.isArray(got.json) && got.json.length ? got.json : null;
    }, { timeoutMs: 30_000, intervalMs: 500 });
    assert.equal(message.payload, 'across');

    await assertSecretNowhere(t, session, password);
    // Remove the policy and upstream before the vhosts go, so no link retries into a vhost being deleted.
    await api.del(`policies/${encodedB}/federate-fed-x`);
    await api.del(`parameters/federation-upstream/${encodedB}/to-a`);
  },
};
