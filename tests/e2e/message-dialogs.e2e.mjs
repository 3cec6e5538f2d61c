// The move, replay and publish dialogs in the real window against the run's broker, in a vhost of the
// scenario's own. Each dialog is opened through the page's hook (no view opens them yet), then driven
// with clicks and keys only, and the broker's figures are polled afterwards:
// - AMQP off: only Queue with All ready can start, and the broker's one-off shovel moves 3,000 messages
//   (more than its prefetch) and removes its parameter;
// - AMQP on: First N "2.9" moves 2 to a queue picked in the picker, which never lists the source; an
//   exchange target with only a routing key reaches the default exchange; a replay of messages the
//   broker dead-lettered shows the result view; "Cancel transfer" and Escape during a long move end it
//   cancelled, with counts that add up;
// - the publish dialog without a vhost publishes into the one chosen.
// Screenshots keep both move forms, the progress, a result and the publish dialog.
import assert from 'node:assert/strict';

import { pageDriver } from './support/admin.mjs';
import { Management, requireBroker, uniqueName } from './support/explorer.mjs';
import { brokerTools, connectMessagesProfile, moveDialog, openDialog, publishInBroker, toasts, waitQueue } from './support/messages.mjs';

const longMove = 40_000;

export default {
  title: 'messages move over AMQP or a one-off shovel, replay to their dead-letter origin, stop when cancelled, and publish into a chosen vhost',
  timeoutMs: 420_000,
  // Moving 40,000 messages keeps the shared broker too busy to answer other scenarios in time.
  alone: true,
  async run(t) {
    const peer = requireBroker(t);
    if (!peer)
      return;
    const tools = brokerTools();
    const management = new Management(peer);
    const vhost = await management.vhost(t, uniqueName('e2e-messages'));
    const v = encodeURIComponent(vhost);
    for (const queue of ['shovel.src', 'shovel.dst', 'src', 'dest', 'other', 'orders.dlq', 'long.src', 'long.dest', 'pub.q'])
      await management.queue(vhost, queue);
    await management.queue(vhost, 'orders', { arguments: { 'x-dead-letter-exchange': '', 'x-dead-letter-routing-key': 'orders.dlq' } });
    await management.put(`exchanges/${v}/shop`, { type: 'direct' });
    await management.post(`bindings/${v}/e/shop/q/orders`, { routing_key: 'orders' });
    await publishInBroker(tools, vhost, '', 'shovel.src', 3000);
    await publishInBroker(tools, vhost, '', 'src', 10);
    await publishInBroker(tools, vhost, 'shop', 'orders', 3, '{"order":1}');
    await publishInBroker(tools, vhost, '', 'long.src', longMove);
    // The broker dead-letters the orders: rejected without requeue, they reach orders.dlq with x-death.
    await waitQueue(t, management, vhost, 'orders', (ready) => ready === 3);
    await management.post(`queues/${v}/orders/get`, { count: 3, ackmode: 'reject_requeue_false', encoding: 'auto' });
    await waitQueue(t, management, vhost, 'orders.dlq', (ready) => ready === 3);
    await waitQueue(t, management, vhost, 'long.src', (ready) => ready === longMove);
    t.note('queues filled');

    // Keys go to the focused window: a display of its own keeps other scenarios' windows out.
    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    const dialog = moveDialog(t, session);
    const withAmqp = await connectMessagesProfile(t, session, peer, tools, { name: 'Messages over AMQP', amqp: true });
    const withoutAmqp = await connectMessagesProfile(t, session, peer, tools, { name: 'Messages without AMQP', amqp: false });

    // AMQP off: only Queue with All ready can start; the shovel moves all 3,000 and removes itself.
    await openDialog(session, 'move-messages', { connectionId: withoutAmqp, vhost, name: 'shovel.src' });
    let seen = await dialog.wait('the move dialog without AMQP', (s) => s.text.includes('3,000 ready messages in shovel.src'));
    assert.ok(seen.text.includes('AMQP is off for this connection.'), seen.text);
    assert.equal(seen.target, 'Queue');
    assert.equal(seen.scope, 'All ready');
    for (const [option, back] of [['Exchange', 'Queue'], ['Back to origin', 'Queue'], ['First N', 'All ready']]) {
      await page.click(option, '[role=dialog]');
      seen = await dialog.wait(`${option} chosen`, (s) => s.target === option || s.scope === option);
      assert.equal(Object.entries(seen.buttons).find(([name]) => /^(Move|Replay) /.test(name))?.[1], false, `${option} can't start without AMQP`);
      await page.click(back, '[role=dialog]');
    }
    await page.type('Search queues', 'shovel', '[role=dialog]');
    seen = await dialog.wait('the picker to list shovel.dst', (s) => s.picker?.includes('shovel.dst'));
    assert.ok(!seen.picker.includes('shovel.src'), `the source is not offered: ${seen.picker}`);
    await dialog.pressQueue('shovel.dst');
    seen = await dialog.wait('shovel.dst chosen', (s) => s.buttons['Move 3,000 messages'] === true);
    await t.screenshot(session, 'move-form-without-amqp');
    await page.click('Move 3,000 messages', '[role=dialog]');
    await page.dialogClosed();
    await t.waitFor('the toast "Move started"', async () => (await toasts(session)).some((text) => text.includes('Move started')));
    await waitQueue(t, management, vhost, 'shovel.dst', (ready) => ready === 3000, '3,000 messages in shovel.dst');
    await waitQueue(t, management, vhost, 'shovel.src', (ready) => ready === 0, 'shovel.src emptied');
    await t.waitFor('the one-off shovel to remove itself', async () => (await management.get(`parameters/shovel/${v}`)).length === 0,
      { timeoutMs: 60_000, intervalMs: 500 });

    // AMQP on: "First N" 2.9 moves 2 to a queue picked in the picker.
    await openDialog(session, 'move-messages', { connectionId: withAmqp, vhost, name: 'src' });
    seen = await dialog.wait('the move dialog', (s) => s.text.includes('10 ready messages in src'));
    assert.ok(!seen.text.includes('AMQP is off'), 'AMQP is on');
    await page.type('Search queues', 'src', '[role=dialog]');
    seen = await dialog.wait('the search for src to answer', (s) => s.picker !== null && (s.picker.length > 0 || s.pickerEmpty.includes('No queue matches.')));
    assert.deepEqual(seen.picker.filter((name) => name === 'src'), [], 'the source is never listed');
    await page.type('Search queues', 'dest', '[role=dialog]');
    await dialog.pressQueue('dest');
    await page.click('First N', '[role=dialog]');
    await page.type('How many messages', '2.9', '[role=dialog]');
    seen = await dialog.wait('the button for 2 messages', (s) => s.buttons['Move 2 messages'] === true);
    assert.ok(seen.text.includes('Destination queue · dest'), seen.text);
    await t.screenshot(session, 'move-form');
    await page.click('Move 2 messages', '[role=dialog]');
    seen = await dialog.wait('the result', (s) => s.buttons.Done !== undefined);
    assert.ok(seen.text.includes('2 moved.'), seen.text);
    await t.screenshot(session, 'move-result');
    await page.click('Done', '[role=dialog]');
    await page.dialogClosed();
    await waitQueue(t, management, vhost, 'dest', (ready) => ready === 2);
    await waitQueue(t, management, vhost, 'src', (ready) => ready === 8);

    // An exchange target with only a routing key goes through the default exchange.
    await openDialog(session, 'move-messages', { connectionId: withAmqp, vhost, name: 'src' });
    // The ready count is read once and may lag the broker's by its statistics interval; the move takes
    // whatever is ready when it starts.
    await dialog.wait('the move dialog', (s) => /[\d,]+ ready messages in src/.test(s.text));
    await page.click('Exchange', '[role=dialog]');
    await page.type('Routing key', 'other', '[role=dialog]');
    seen = await dialog.wait('the move button', (s) => Object.entries(s.buttons).some(([name, enabled]) => enabled && /^Move [\d,]+ messages$/.test(name)));
    await page.click(Object.keys(seen.buttons).find((name) => /^Move [\d,]+ messages$/.test(name)), '[role=dialog]');
    seen = await dialog.wait('the result', (s) => s.buttons.Done !== undefined);
    assert.ok(seen.text.includes('8 moved.'), seen.text);
    await page.click('Done', '[role=dialog]');
    await waitQueue(t, management, vhost, 'other', (ready) => ready === 8);

    // A replay of the messages the broker dead-lettered: back to shop with their first routing key.
    await openDialog(session, 'move-messages', { connectionId: withAmqp, vhost, name: 'orders.dlq', data: { target: 'origin' } });
    seen = await dialog.wait('the replay dialog', (s) => s.text.includes('3 ready messages in orders.dlq'));
    assert.equal(seen.title, 'Replay messages from orders.dlq');
    await page.click('Replay 3 messages', '[role=dialog]');
    seen = await dialog.wait('the replay result', (s) => s.buttons.Done !== undefined);
    assert.ok(seen.text.includes('3 replayed.'), seen.text);
    await t.screenshot(session, 'replay-result');
    await page.click('Done', '[role=dialog]');
    await waitQueue(t, management, vhost, 'orders', (ready) => ready === 3);
    await waitQueue(t, management, vhost, 'orders.dlq', (ready) => ready === 0);

    // "Cancel transfer" during a long move: the result says cancelled and the counts add up.
    const startLongMove = async () => {
      await openDialog(session, 'move-messages', { connectionId: withAmqp, vhost, name: 'long.src', data: { queue: 'long.dest' } });
      const ready = await dialog.wait('the long move', (s) => /[\d,]+ ready messages in long\.src/.test(s.text));
      const label = Object.keys(ready.buttons).find((name) => /^Move [\d,]+ messages$/.test(name));
      await page.click(label, '[role=dialog]');
      return dialog.wait('the move to run', (s) => s.progress !== null && /^[1-9]/.test(s.progress), { intervalMs: 20 });
    };
    seen = await startLongMove();
    await t.screenshot(session, 'move-progress');
    await page.click('Cancel transfer', '[role=dialog]');
    seen = await dialog.wait('the cancelled result', (s) => s.buttons.Done !== undefined);
    const first = /(\d+) moved · cancelled\./.exec(seen.text);
    assert.ok(first, `cancelled: ${seen.text}`);
    const movedFirst = Number(first[1]);
    assert.ok(movedFirst > 0 && movedFirst < longMove, `part of the queue moved: ${movedFirst}`);
    await page.click('Done', '[role=dialog]');
    await waitQueue(t, management, vhost, 'long.dest', (ready) => ready === movedFirst, `${movedFirst} in long.dest`);
    await waitQueue(t, management, vhost, 'long.src', (ready) => ready === longMove - movedFirst, `${longMove - movedFirst} left in long.src`);

    // Escape during a long move cancels it too; its outcome comes as a toast.
    // The first move's toast may still be shown: the second's is the one not seen before.
    const earlier = new Set(await toasts(session));
    await startLongMove();
    await page.keys('key', '--clearmodifiers', 'Escape');
    await page.dialogClosed();
    const toast = await t.waitFor('the outcome toast', async () => (await toasts(session))
      .filter((text) => !earlier.has(text)).map((text) => /Move from long\.src(\d+) moved · cancelled/.exec(text)).find(Boolean), { timeoutMs: 60_000 });
    const movedSecond = Number(toast[1]);
    assert.ok(movedSecond > 0, `the second move moved some: ${movedSecond}`);
    await waitQueue(t, management, vhost, 'long.dest', (ready) => ready === movedFirst + movedSecond, 'long.dest after both moves');
    await waitQueue(t, management, vhost, 'long.src', (ready) => ready === longMove - movedFirst - movedSecond, 'long.src after both moves');

    // The publish dialog without a vhost: the form shows once one is chosen, and publishes into it.
    await openDialog(session, 'publish', { connectionId: withAmqp, data: { routingKey: 'pub.q', payload: '{"from":"the dialog"}' } });
    await page.waitText('the publish dialog', '[role=dialog]', (text) => text.includes('Choose a virtual host to publish into.'));
    // The choices come from the broker: typing picks among those already listed.
    await t.waitFor('the vhost among the choices', () => session.execute(
      'return [...document.querySelectorAll(\'[role=dialog] select[aria-label="Virtual host"] option\')].some((option) => option.value === arguments[0]);', [vhost]));
    await page.focus('Virtual host', '[role=dialog]');
    await page.keys('type', '--delay', '15', vhost);
    await page.waitText('the publish form', '[role=dialog]', (text) => text.includes('Payload'));
    await t.screenshot(session, 'publish-dialog');
    await page.click('Publish', '[role=dialog] [data-slot=publish-form]');
    await t.waitFor('the publish toast', async () => (await toasts(session)).some((text) => text.includes('Message published')));
    await waitQueue(t, management, vhost, 'pub.q', (ready) => ready === 1);
    const [message] = await management.post(`queues/${v}/pub.q/get`, { count: 1, ackmode: 'ack_requeue_true', encoding: 'auto' });
    assert.equal(message.payload, '{"from":"the dialog"}');

    const pageErrors = (await t.logLines()).filter((line) => line.includes(' [webview] ') && / ERROR /.test(line));
    assert.deepEqual(pageErrors, [], 'the page reported no error');
  },
};
