// The topology tab in the real window against the run's broker: a small virtual host with a plain
// AMQP publisher and consumer, two exchanges, queues and a dead-letter edge is drawn; hovering a
// node dims what is not on its path, selecting one inspects it, a traced message names its queue,
// the filter narrows the drawing and the zoom buttons scale it. A screenshot keeps the drawing.
import assert from 'node:assert/strict';
import { amqpClient, automation, connectProfiles, managementApi, ownVhost, pageDriver, requirePeer } from './support/brokerViews.mjs';

const view = '[data-slot=topology-view]';

export default {
  title: 'the topology of a small virtual host shows its clients, exchanges, queues and dead-letter edge, and is hovered, selected, traced, filtered and zoomed',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = await ownVhost(t, api, peer);
    const v = api.enc(vhost);
    await api.put(`exchanges/${v}/e2e.orders`, { type: 'topic', durable: true });
    await api.put(`exchanges/${v}/e2e.dlx`, { type: 'fanout', durable: true });
    await api.put(`queues/${v}/e2e.work`, { durable: true, arguments: { 'x-queue-type': 'classic', 'x-dead-letter-exchange': 'e2e.dlx' } });
    await api.put(`queues/${v}/e2e.dead`, { durable: true, arguments: { 'x-queue-type': 'classic' } });
    await api.post(`bindings/${v}/e/e2e.orders/q/e2e.work`, { routing_key: 'order.*' });
    await api.post(`bindings/${v}/e/e2e.dlx/q/e2e.dead`, { routing_key: '' });
    await amqpClient(t, peer, { mode: 'consume', vhost, name: 'e2e-consumer', target: 'e2e.work' });
    await amqpClient(t, peer, { mode: 'publish', vhost, name: 'e2e-publisher', target: 'e2e.orders', routingKey: 'order.new' });
    // The broker lists a publisher once its rates are in: wait for what the view will read.
    await t.waitFor('the publisher in the exchange figures', async () => {
      const exchange = await api.get(`exchanges/${v}/e2e.orders?columns=message_stats,incoming`);
      return (exchange.message_stats?.publish_in_details?.rate ?? 0) > 0 && (exchange.incoming ?? []).length > 0;
    }, { timeoutMs: 60_000, intervalMs: 500 });

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const ui = pageDriver(t, session, windowId);
    const [dev] = await connectProfiles(t, session, peer, [{ name: 'Dev broker' }]);
    assert.equal(await automation(session, 'openTab', dev, { kind: 'topology', vhost }), true);
    const nodes = () => session.execute('return [...document.querySelectorAll("[data-node]")].map((node) => node.getAttribute("data-node")).sort();');
    // Clients are named by their connection, the address pair before " -> ".
    const client = (id, kind) => id.startsWith(`${kind}:127.0.0.1:`);
    // A publisher shows while the broker reports its exchange's publish rate above 0, which its
    // figures do only now and then between samples: refresh (F5) as a user would until they do.
    const drawn = await t.waitFor('the drawing with its clients', async () => {
      const ids = await nodes();
      if (ids.some((id) => client(id, 'p')) && ids.some((id) => client(id, 'c')))
        return ids;
      await ui.keys('key', '--clearmodifiers', 'F5');
      return null;
    }, { timeoutMs: 90_000, intervalMs: 1500 });
    const [consumer, publisher] = drawn;
    assert.ok(client(consumer, 'c') && client(publisher, 'p'), JSON.stringify(drawn));
    assert.deepEqual(drawn.slice(2), ['q:e2e.dead', 'q:e2e.work', 'x:e2e.dlx', 'x:e2e.orders']);
    assert.equal(await ui.text(`${view} [data-slot=object-count]`), '6 objects');
    assert.ok(await ui.exists('[data-kind=dlx]'), 'the dead-letter edge is drawn');

    // The whole drawing in view, then the pointer over a node: what is not on its path fades.
    await ui.click('Fit to view', view);
    const moveTo = async (id) => {
      const box = await session.execute('const r = document.querySelector(`[data-node="${arguments[0]}"] rect`).getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];', [id]);
      await t.xdotool('mousemove', '--window', windowId, String(Math.round(box[0])), String(Math.round(box[1])));
      await t.waitFor(`the pointer over ${id}`, () => session.execute('return document.querySelector(`[data-node="${arguments[0]}"]:hover`) !== null;', [id]));
    };
    const opacity = (id) => session.execute('return document.querySelector(`[data-node="${arguments[0]}"]`).getAttribute("opacity");', [id]);
    await moveTo('q:e2e.dead');
    await t.waitFor('the consumer to fade', async () => (await opacity(consumer)) === '0.45');
    assert.equal(await opacity(publisher), '1', 'the publisher is upstream of the dead-letter queue');

    // A click selects the exchange and the inspector shows it.
    await moveTo('x:e2e.orders');
    await t.xdotool('click', '1');
    await ui.waitText('the inspector on e2e.orders', `${view} [aria-label=Selection] header`, (text) => text.startsWith('e2e.orders'));
    assert.match(await ui.text(`${view} [aria-label=Selection]`), /→ e2e\.work on order\.\*/);
    await t.screenshot(session, 'topology-selected');
    // A click on the background (not a second one on the node, which would open its tab) clears it.
    const background = await session.execute('const r = document.querySelector("[data-slot=pan-zoom-canvas]").getBoundingClientRect(); return [Math.round(r.x + 4), Math.round(r.y + 40)];');
    await t.xdotool('mousemove', '--window', windowId, String(background[0]), String(background[1]), 'click', '1');
    await ui.waitText('the selection cleared', `${view} [aria-label=Selection] header`, (text) => text.startsWith('Topology'));
    await t.xdotool('mousemove', '--window', windowId, '5', '5');

    // A traced message names its queue.
    await ui.select('[aria-label="Exchange to trace"]', 'e2e.orders');
    await ui.type('[aria-label="Routing key to trace"]', 'order.new');
    await ui.keys('key', '--clearmodifiers', 'Return');
    await ui.waitText('the trace', `${view} [data-slot=trace-result]`, (text) => text === 'Routes to 1 queue: e2e.work');
    await t.waitFor('the dead-letter exchange to fade', async () => (await opacity('x:e2e.dlx')) === '0.45');
    await t.screenshot(session, 'topology');
    await ui.click('Clear', view);

    // The filter keeps the match and its neighbours.
    await ui.type(`${view} input[placeholder="Filter objects"]`, 'dead');
    await ui.waitText('the filtered count', `${view} [data-slot=object-count]`, (text) => text === '2 objects');
    await ui.type(`${view} input[placeholder="Filter objects"]`, '');
    await ui.waitText('the whole drawing again', `${view} [data-slot=object-count]`, (text) => text === '6 objects');

    // Zoom in by a step.
    const before = Number((await ui.text(`${view} [data-slot=zoom-level]`)).replace('%', ''));
    await ui.click('Zoom in', view);
    await ui.waitText('the zoom to grow', `${view} [data-slot=zoom-level]`, (text) => Math.abs(Number(text.replace('%', '')) - before * 1.2) <= 1);
  },
};
