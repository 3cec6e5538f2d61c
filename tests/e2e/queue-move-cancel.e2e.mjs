// A long move started from the queue tab's header, on a production profile: every ready message of a
// queue of 40,000 (each with its own id) goes to another queue picked in the move dialog; the progress
// is watched, Cancel transfer stops it, the result says "cancelled", and afterwards every message id is
// found exactly once between the source and the destination. The queues are lazy, so the broker keeps
// the messages on disk rather than in memory, which the node shares with every other scenario.
import assert from 'node:assert/strict';

import { Management, requireBroker, uniqueName } from './support/explorer.mjs';
import { brokerTools, moveDialog } from './support/messages.mjs';
import { brokerCount, clickInView, connectProduction, openQueueTab, publishNumbered, waitCount, waitQueueView } from './support/queueView.mjs';
import { pageDriver } from './support/admin.mjs';

const total = 40_000;
const lazy = { arguments: { 'x-queue-mode': 'lazy' } };

/** Takes every message off a queue through the management API, a page at a time, and answers their ids. */
async function drainIds(management, vhost, queue, count) {
  const ids = [];
  while (ids.length < count) {
    const taken = await management.post(`queues/${encodeURIComponent(vhost)}/${encodeURIComponent(queue)}/get`, {
      count: Math.min(20_000, count - ids.length),
      ackmode: 'ack_requeue_false',
      encoding: 'auto',
      truncate: 100,
    });
    if (taken.length === 0)
      throw new Error(`${queue} ran out after ${ids.length} of ${count} messages`);
    ids.push(...taken.map((message) => message.properties.message_id));
  }
  return ids;
}

export default {
  title: 'a long move from the queue header shows its progress, stops on Cancel transfer as "cancelled", and loses or doubles no message',
  timeoutMs: 300_000,
  // Moving 40,000 messages keeps the shared broker too busy to answer other scenarios in time.
  alone: true,
  async run(t) {
    const peer = requireBroker(t);
    if (!peer)
      return;
    const tools = brokerTools();
    const management = new Management(peer);
    const vhost = await management.vhost(t, uniqueName('e2e-move'));
    await management.queue(vhost, 'bulk.src', lazy);
    await management.queue(vhost, 'bulk.dst', lazy);
    await publishNumbered(tools, vhost, 'bulk.src', total, 'n');
    await waitCount(t, tools, vhost, 'bulk.src', total);
    await management.waitReady(t, vhost, 'bulk.src', total);

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    const dialog = moveDialog(t, session);
    const connection = 'Production bulk';
    await connectProduction(t, session, peer, tools, connection);

    await openQueueTab(t, session, { connection, vhost, queue: 'bulk.src' });
    await waitQueueView(t, session, 'the ready count of bulk.src', (view) => view.tiles.some((tile) => tile.startsWith('Ready40,000')));
    await clickInView(t, session, 'Move', '[data-slot=view-toolbar]');
    let seen = await dialog.wait('the move dialog', (s) => s.text.includes('40,000 ready messages in bulk.src'));
    assert.equal(seen.scope, 'All ready');
    await page.type('Search queues', 'bulk', '[role=dialog]');
    await dialog.pressQueue('bulk.dst');
    seen = await dialog.wait('bulk.dst chosen', (s) => s.buttons['Move 40,000 messages'] === true);
    await page.click('Move 40,000 messages', '[role=dialog]');
    seen = await dialog.wait('the move under way', (s) => /^[1-9][\d,]* \/ 40,000$/.test(s.progress ?? ''), { intervalMs: 50 });
    t.note(`progress seen: ${seen.progress}`);
    // The display's own screenshot: it doesn't wait for the web view's frames, so the move is still
    // far from done when Cancel transfer is pressed.
    await t.screenshotDisplay('queue-move-progress');
    await page.click('Cancel transfer', '[role=dialog]');
    seen = await dialog.wait('the result of the cancelled move', (s) => s.buttons.Done !== undefined);
    t.note(`result: ${seen.text}`);
    const outcome = /(\d+) moved · cancelled\./.exec(seen.text);
    assert.ok(outcome, seen.text);
    const moved = Number(outcome[1]);
    assert.ok(moved > 0 && moved < total, `the move stopped part way (${moved})`);
    await t.screenshot(session, 'queue-move-cancelled');
    await page.click('Done', '[role=dialog]');
    await page.dialogClosed();

    // Whatever was not moved went back: the two queues hold every message once.
    await waitCount(t, tools, vhost, 'bulk.dst', moved);
    await waitCount(t, tools, vhost, 'bulk.src', total - moved);
    const ids = [
      ...(await drainIds(management, vhost, 'bulk.src', total - moved)),
      ...(await drainIds(management, vhost, 'bulk.dst', moved)),
    ];
    assert.equal(ids.length, total);
    const seenIds = new Set(ids);
    assert.equal(seenIds.size, total, 'no message id is found twice');
    for (let i = 1; i <= total; ++i)
      assert.ok(seenIds.has(`n${i}`), `n${i} is found`);
    assert.equal(await brokerCount(tools, vhost, 'bulk.src') + await brokerCount(tools, vhost, 'bulk.dst'), 0);
  },
};
