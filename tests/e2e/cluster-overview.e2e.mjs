// The overview and nodes tabs in the real window against the run's broker, seen by a monitoring user
// allowed only the scenario's own virtual host: the tiles, the node and the largest queues; four
// dead-letter queues with ready messages give one banner naming three and ", ..."; a node row opens
// the nodes tab, whose inspector shows the node's memory by category. Screenshots keep both views.
import assert from 'node:assert/strict';
import { connectProfiles, managementApi, ownVhost, pageDriver, requirePeer } from './support/brokerViews.mjs';
import { inspectorText, openView, pressRow, uniqueName, waitRows } from './support/clusterViews.mjs';

export default {
  title: 'the overview shows its tiles, nodes, largest queues and one dead-letter banner for four queues, and the nodes tab shows memory by category',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = await ownVhost(t, api, peer);
    const v = api.enc(vhost);
    // The problem inputs are the fullest queues first, so the banner names the fullest three.
    // A monitoring user sees the nodes but only its own virtual host's queues, so other scenarios'
    // queues on the shared node stay out of the banner and the list.
    const user = uniqueName('e2e-watcher');
    const password = uniqueName('pw');
    await api.put(`users/${api.enc(user)}`, { password, tags: 'monitoring' });
    t.defer(() => api.del(`users/${api.enc(user)}`).catch(() => {}));
    await api.put(`permissions/${v}/${api.enc(user)}`, { configure: '.*', write: '.*', read: '.*' });

    const deadLetterQueues = ['e2e.a.dlq', 'e2e.b.dlq', 'e2e.c.dlq', 'e2e.d.dlq'];
    for (const queue of [...deadLetterQueues, 'e2e.orders'])
      await api.put(`queues/${v}/${queue}`, { durable: true, arguments: { 'x-queue-type': 'classic' } });
    const publish = (queue, count) => Promise.all(Array.from({ length: count }, (_, index) =>
      api.post(`exchanges/${v}/amq.default/publish`, { properties: {}, routing_key: queue, payload: `m${index}`, payload_encoding: 'string' })));
    await publish('e2e.orders', 12);
    for (const [index, queue] of deadLetterQueues.entries())
      await publish(queue, index + 1);
    await t.waitFor('the broker to count the ready messages', async () => {
      const queues = await api.get(`queues/${v}?columns=name,messages_ready`);
      return queues.length === 5 && queues.reduce((sum, queue) => sum + queue.messages_ready, 0) === 22;
    }, { timeoutMs: 60_000, intervalMs: 500 });

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const ui = pageDriver(t, session, windowId);
    const [watcher] = await connectProfiles(t, session, peer, [{ name: 'Watched cluster', user, password }]);
    await openView(t, session, watcher, { kind: 'overview' }, 'cluster-overview');

    const banner = await ui.waitText('the dead-letter banner', '[data-slot=dead-letter-banner]', (text) => text.includes('4 dead-letter queues'));
    assert.equal(banner, '10 messages in 4 dead-letter queues. e2e.d.dlq, e2e.c.dlq, e2e.b.dlq, ...');
    const tiles = await session.execute('return [...document.querySelectorAll("[data-slot=tile-row] > *")].map((tile) => tile.textContent);');
    for (const label of ['Ready', 'Unacked', 'Publish', 'Deliver', 'Connections', 'Queues'])
      assert.ok(tiles.some((tile) => tile.startsWith(label)), `the tile ${label}: ${JSON.stringify(tiles)}`);
    const nodes = await waitRows(t, session, 'Nodes', 'the node', (rows) => rows.length >= 1);
    const nodeName = nodes[0][1];
    assert.ok(nodes.some((row) => row[1] === nodeName), `the node row: ${JSON.stringify(nodes)}`);
    const largest = await waitRows(t, session, 'Largest queues', 'the largest queues', (rows) => rows.length === 5 && rows[0][1] === 'e2e.orders');
    assert.deepEqual(largest.map((row) => [row[1], row[4]]), [
      ['e2e.orders', '12'], ['e2e.d.dlq', '4'], ['e2e.c.dlq', '3'], ['e2e.b.dlq', '2'], ['e2e.a.dlq', '1'],
    ]);
    const cluster = await inspectorText(session, 'Cluster');
    assert.match(cluster, /answered by/);
    assert.match(cluster, /Dead letters waiting/);
    await t.screenshot(session, 'overview');

    // A node row opens the nodes tab focused on the node; its inspector lists memory by category.
    await pressRow(t, session, windowId, 'Nodes', nodeName, { double: true });
    await t.waitFor('the nodes tab', () => session.execute('return document.querySelector("[data-slot=nodes-view]") !== null;'));
    const categories = await t.waitFor('memory by category', () => session.execute(`
      const list = document.querySelector('[data-inspector][aria-label=Node] [role=list][aria-label="Memory by category"]');
      const items = list ? [...list.querySelectorAll('[role=listitem]')].map((item) => item.textContent) : [];
      return items.length > 0 ? items : null;`), { timeoutMs: 60_000 });
    assert.ok(categories.length <= 8, `at most eight categories: ${JSON.stringify(categories)}`);
    assert.ok(categories.every((item) => / (B|KiB|MiB|GiB)$/.test(item)), JSON.stringify(categories));
    const node = await inspectorText(session, 'Node');
    assert.ok(node.startsWith(nodeName), node);
    assert.match(node, /staterunning/);
    await t.screenshot(session, 'nodes');
  },
};
