// The queue tab's other views on a production profile, against the run's broker:
// - a quorum dead-letter queue with x-delivery-limit 2 is never peeked by itself: its views are
//   switched and its tab reopened five times, and the broker still counts every message (each peek
//   would be a delivery, and the third would drop them);
// - a stream read from offset 50 lists offsets from 50;
// - a consumer attached over AMQP is listed in the consumers view;
// - a binding keyed "a b+c/d~e%f" is removed with Unbind after typing the connection's name;
// Screenshots keep the overview, consumers, bindings and publish views, the quorum queue's messages
// view and the stream read.
import assert from 'node:assert/strict';

import { amqpClient } from './support/brokerViews.mjs';
import { Management, requireBroker, uniqueName } from './support/explorer.mjs';
import { brokerTools } from './support/messages.mjs';
import {
  brokerCount,
  clickInDialog,
  clickInView,
  closeShownTab,
  connectProduction,
  openQueueTab,
  publishMessages,
  typeGuard,
  waitConfirm,
  waitCount,
  waitNoDialog,
  waitQueueView,
} from './support/queueView.mjs';

const awkwardKey = 'a b+c/d~e%f';

export default {
  title: 'a quorum dead-letter queue is never peeked by itself, a stream is read from an offset, consumers are listed and a binding with an awkward key is removed',
  timeoutMs: 300_000,
  async run(t) {
    const peer = requireBroker(t);
    if (!peer)
      return;
    const tools = brokerTools();
    const management = new Management(peer);
    const vhost = await management.vhost(t, uniqueName('e2e-queue-views'));
    const v = encodeURIComponent(vhost);
    await management.queue(vhost, 'payments.dlq', { arguments: { 'x-queue-type': 'quorum', 'x-delivery-limit': 2 } });
    await management.queue(vhost, 'events', { arguments: { 'x-queue-type': 'stream' } });
    await management.queue(vhost, 'routing');
    await management.post(`bindings/${v}/e/amq.direct/q/routing`, { routing_key: awkwardKey });
    await publishMessages(management, vhost, 'payments.dlq', [1, 2, 3].map((i) => ({ id: `p${i}`, payload: `{"payment":${i}}` })));
    await publishMessages(management, vhost, 'events', Array.from({ length: 100 }, (_, i) => ({ id: `e${i}`, payload: `event ${i}` })));
    await waitCount(t, tools, vhost, 'payments.dlq', 3);

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const keys = (...args) => t.xdotool('windowfocus', '--sync', windowId, ...args);
    const connection = 'Production payments';
    await connectProduction(t, session, peer, tools, connection);
    await amqpClient(t, { ...peer, amqpPort: tools.amqpPort }, { mode: 'consume', vhost, name: 'e2e-routing-consumer', target: 'routing' });

    // The quorum DLQ opens on Messages without fetching: a peek button and the delivery-limit banner.
    const unpeeked = (view) => view.view === 'messages' && view.rows.length === 0 && view.buttons['Peek 3 messages'] === true;
    await openQueueTab(t, session, { connection, vhost, queue: 'payments.dlq' });
    let seen = await waitQueueView(t, session, 'the quorum DLQ not peeked', unpeeked);
    assert.ok(seen.banners.some((banner) => banner.startsWith('Peeking a quorum queue returns each message, which counts toward its delivery limit (2)')),
      JSON.stringify(seen.banners));
    await t.screenshot(session, 'queue-quorum-messages');
    for (const view of ['Overview', 'Consumers', 'Bindings', 'Publish', 'Messages'])
      await clickInView(t, session, view, '[role=group][aria-label=View]');
    await waitQueueView(t, session, 'the quorum DLQ back on Messages, not peeked', unpeeked);
    for (let round = 1; round <= 5; ++round) {
      await closeShownTab(t, session);
      await openQueueTab(t, session, { connection, vhost, queue: 'payments.dlq' });
      await waitQueueView(t, session, `the quorum DLQ reopened (${round}), not peeked`, unpeeked);
      await clickInView(t, session, 'Overview', '[role=group][aria-label=View]');
      await waitQueueView(t, session, `its overview (${round})`, (view) => view.view === 'overview');
      await clickInView(t, session, 'Messages', '[role=group][aria-label=View]');
      await waitQueueView(t, session, `its messages again (${round}), not peeked`, unpeeked);
    }
    assert.equal(await brokerCount(tools, vhost, 'payments.dlq'), 3, 'the quorum DLQ keeps every message');

    // A stream read from offset 50.
    await openQueueTab(t, session, { connection, vhost, queue: 'events', group: 'Streams' });
    seen = await waitQueueView(t, session, 'the stream on its overview', (view) => view.view === 'overview' && view.tiles.some((tile) => tile.startsWith('First offset')));
    await clickInView(t, session, 'Messages', '[role=group][aria-label=View]');
    await waitQueueView(t, session, 'the stream not read yet', (view) => view.view === 'messages' && view.start === 'First' && view.rows.length === 0);
    await clickInView(t, session, 'Offset', '[role=group][aria-label="Start offset"]');
    await t.waitFor('the offset field focused', () => session.execute(`
      const field = document.querySelector('[data-shown=true] [data-slot=queue-view] [aria-label=Offset]');
      field?.focus();
      return field != null && document.activeElement === field;`));
    await keys('type', '--delay', '15', '50');
    await keys('key', '--clearmodifiers', 'Return');
    seen = await waitQueueView(t, session, 'the stream read from 50', (view) => view.resultLine?.includes('read from the log') && view.rows.length > 0);
    assert.equal(seen.rows[0][0], '50', `offsets start at 50: ${JSON.stringify(seen.rows.slice(0, 3))}`);
    assert.equal(seen.rows.length, 50);
    assert.deepEqual(seen.rows.map((cells) => Number(cells[0])), Array.from({ length: 50 }, (_, i) => 50 + i));
    await t.screenshot(session, 'queue-stream-read');

    // The routing queue's overview, its consumer, its bindings and the publish form; then Unbind.
    await openQueueTab(t, session, { connection, vhost, queue: 'routing' });
    await waitQueueView(t, session, 'routing with its consumer', (view) => view.view === 'overview' && view.tiles.some((tile) => tile.startsWith('Consumers1')));
    await t.screenshot(session, 'queue-overview-with-consumer');
    await clickInView(t, session, 'Consumers', '[role=group][aria-label=View]');
    seen = await waitQueueView(t, session, 'the consumer listed', (view) => view.table === 'Consumers' && view.rows.length === 1);
    assert.match(seen.rows[0].join(' '), /manual/);
    await t.screenshot(session, 'queue-consumers');
    await clickInView(t, session, 'Publish', '[role=group][aria-label=View]');
    await waitQueueView(t, session, 'the publish form', (view) => view.view === 'publish');
    await t.screenshot(session, 'queue-publish');
    await clickInView(t, session, 'Bindings', '[role=group][aria-label=View]');
    seen = await waitQueueView(t, session, 'the bindings', (view) => view.table === 'Bindings' && view.rows.length === 2);
    assert.ok(seen.rows.some((cells) => cells[1] === 'amq.direct' && cells[2] === awkwardKey), JSON.stringify(seen.rows));
    assert.ok(seen.rows.some((cells) => cells[1] === '(AMQP default)' && cells[4] === 'implicit'), JSON.stringify(seen.rows));
    await t.screenshot(session, 'queue-bindings');
    await clickInView(t, session, 'Unbind', '[role=grid][aria-label=Bindings]');
    const question = await waitConfirm(t, session, 'the unbind question', (shown) => shown.title === 'Remove this binding?');
    assert.match(question.text, /amq\.direct stops routing "a b\+c\/d~e%f" to routing\. Messages already in the queue stay\./);
    await typeGuard(t, session, keys, connection, 'Unbind');
    await clickInDialog(t, session, 'Unbind');
    await waitNoDialog(t, session);
    await t.waitFor('the binding gone from the broker', async () =>
      (await management.get(`queues/${v}/routing/bindings`)).every((binding) => binding.routing_key !== awkwardKey), { timeoutMs: 30_000, intervalMs: 300 });
    await waitQueueView(t, session, 'the binding gone from the view', (view) => view.table === 'Bindings' && view.rows.length === 1);
  },
};
