// A dead-letter queue worked on in the queue tab, on a production profile, against the run's broker:
// - the messages of orders are rejected from its tab in Reject mode, the typed guard answered with
//   keys, and the broker dead-letters them into orders.dlq;
// - orders.dlq opens on Messages, peeks by itself (the broker still counts every message), and its
//   banner names orders and "rejected";
// - the "where" filter narrows on a header and a payload field, shows a clause it can't read in its
//   banner with every row, and a runaway regular expression is stopped while the page keeps answering;
// - the inspector shows a row's dead-letter history;
// - the messages are exported as JSON to a path typed into the native save dialog, and the file holds
//   them as the broker does;
// - two chosen rows are replayed to orders (orders +2, the DLQ −2) after the plain question of a
//   production profile, and one row is deleted after typing the queue's name (the DLQ −1).
// Screenshots keep the views, the inspector, the filter's banners, the save dialog and the typed
// confirmation.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';

import { dialogAppOptions, nativeDialogs } from './nativeDialogs.mjs';

import { Management, requireBroker, uniqueName } from './support/explorer.mjs';
import { brokerTools } from './support/messages.mjs';
import {
  brokerCount,
  clickInDialog,
  clickInView,
  connectProduction,
  openQueueTab,
  pressMessage,
  publishMessages,
  readConfirm,
  typeGuard,
  waitConfirm,
  waitCount,
  waitNoDialog,
  waitQueueView,
} from './support/queueView.mjs';

const runaway = `${'a'.repeat(4000)}!`;
const orders = [
  { id: 'm1', payload: '{"amount":250,"sku":"A"}', headers: { tenant: 'eu' } },
  { id: 'm2', payload: '{"amount":40,"sku":"B"}', headers: { tenant: 'eu' } },
  { id: 'm3', payload: '{"amount":900,"sku":"C"}', headers: { tenant: 'us' } },
  { id: 'm4', payload: '{"amount":120,"sku":"D"}', headers: { tenant: 'eu' } },
  { id: 'm5', payload: runaway, headers: { tenant: 'us' } },
  { id: 'm6', payload: '{"amount":5,"sku":"F"}', headers: { tenant: 'us' } },
];
const stoppedText = 'The filter was stopped after 2 s: a regular expression took too long. All messages are shown.';

export default {
  title: 'a dead-letter queue on a production profile: rejected into it, peeked by itself, filtered, inspected, replayed and deleted from',
  timeoutMs: 300_000,
  async run(t) {
    const peer = requireBroker(t);
    if (!peer)
      return;
    const tools = brokerTools();
    const management = new Management(peer);
    const vhost = await management.vhost(t, uniqueName('e2e-dlq'));
    await management.queue(vhost, 'orders.dlq');
    await management.queue(vhost, 'orders', { arguments: { 'x-dead-letter-exchange': '', 'x-dead-letter-routing-key': 'orders.dlq' } });
    await publishMessages(management, vhost, 'orders', orders);
    await waitCount(t, tools, vhost, 'orders', orders.length);

    // Keys go to the focused window: a display of its own keeps other scenarios' windows out.
    await t.ownDisplay();
    const { app, session, windowId } = await t.openApp(dialogAppOptions);
    const dialogs = nativeDialogs(t, app, windowId);
    const keys = (...args) => t.xdotool('windowfocus', '--sync', windowId, ...args);
    const connection = 'Production orders';
    await connectProduction(t, session, peer, tools, connection);

    // Reject mode on orders: the guard is the queue's name, typed.
    await openQueueTab(t, session, { connection, vhost, queue: 'orders' });
    let seen = await waitQueueView(t, session, 'orders on its overview', (view) => view.view === 'overview' && view.tiles.length > 0);
    await t.screenshot(session, 'queue-overview');
    await clickInView(t, session, 'Messages', '[role=group][aria-label=View]');
    seen = await waitQueueView(t, session, 'the messages of orders, not fetched yet', (view) => view.view === 'messages' && view.empty?.includes('6 messages ready'));
    assert.ok(seen.buttons['Peek 6 messages'], 'a plain queue is not peeked by itself');
    await clickInView(t, session, 'Reject', '[role=group][aria-label="Ack mode"]');
    await clickInView(t, session, 'Get', '[data-slot=messages-bar]');
    let question = await waitConfirm(t, session, 'the Reject question', (shown) => shown.title === 'Reject 50 messages of orders?');
    assert.match(question.text, /they go to the queue's dead-letter exchange, or are dropped when it has none\./);
    assert.equal(question.typed, `${connection} is production. Type orders to confirm`);
    assert.equal(question.buttons.Reject, false, 'Reject waits for the typed name');
    await typeGuard(t, session, keys, 'orders', 'Reject');
    await clickInDialog(t, session, 'Reject');
    await waitNoDialog(t, session);
    seen = await waitQueueView(t, session, 'the rejected messages', (view) => view.resultLine?.includes('rejected') && view.rows.length === 6);
    assert.equal(seen.buttons.Delete, false, 'rejected rows are no longer in the queue');
    await waitCount(t, tools, vhost, 'orders.dlq', 6);
    await waitCount(t, tools, vhost, 'orders', 0);

    // The DLQ opens on Messages and peeks by itself; the broker keeps every message.
    await openQueueTab(t, session, { connection, vhost, queue: 'orders.dlq' });
    seen = await waitQueueView(t, session, 'orders.dlq peeked on opening', (view) => view.view === 'messages' && view.rows.length === 6);
    assert.match(seen.resultLine, /^6 · 6 ready · requeued · \d+ ms/);
    assert.equal(seen.table, 'Messages');
    assert.ok(seen.rows.every((cells) => cells.includes('orders · rejected')), JSON.stringify(seen.rows));
    seen = await waitQueueView(t, session, 'the dead-letter banner naming orders', (view) =>
      view.banners.some((banner) => banner.includes('dead-lettered messages.') && banner.includes('Most came from orders, reason rejected.')));
    assert.equal(await brokerCount(tools, vhost, 'orders.dlq'), 6, 'peeking leaves the messages in the queue');
    await t.screenshot(session, 'queue-messages');

    // The filter: a header and a payload field, then a clause it can't read, then a runaway pattern.
    const filter = async (text) => {
      await t.waitFor('the filter field focused', () => session.execute(`
        const field = [...document.querySelectorAll('[data-slot=queue-view]')].find((v) => !v.closest('[data-shown=false]'))?.querySelector('[aria-label=Filter]');
        field?.focus();
        return field !== undefined && field !== null && document.activeElement === field;`));
      await keys('key', '--clearmodifiers', 'ctrl+a', 'BackSpace');
      if (text !== '')
        await keys('type', '--delay', '10', text);
      await t.waitFor('the filter to hold what was typed', () => session.execute('return document.activeElement?.value === arguments[0];', [text]));
    };
    await filter('headers.tenant = eu and payload.amount > 100');
    seen = await waitQueueView(t, session, 'two rows of eu over 100', (view) => view.rows.length === 2);
    assert.deepEqual(seen.rows.map((cells) => cells[1]).sort(), ['m1', 'm4']);
    assert.match(seen.resultLine, /^2 of 6 read/);
    await t.screenshot(session, 'queue-filter');

    await filter('headers.tenant = eu and payload.amount >');
    seen = await waitQueueView(t, session, 'the banner of a clause it can\'t read', (view) =>
      view.banners.some((banner) => banner.startsWith('Can\'t read "payload.amount >"')) && view.rows.length === 6);
    assert.ok(seen.filterInvalid, 'the field is marked invalid');
    await t.screenshot(session, 'queue-filter-invalid');

    // A pattern that backtracks for ever over "aaa…!" (the web view's engine gives up on nested groups
    // by itself, but not on this). The last character completes it; set in one script with the watch of
    // the page's next frame and task, so a slow driver round trip can't outlast the filter's 2 s budget.
    await filter('payload ~ /a*a*a*a*a*a*a*a*a*a*a*a*b');
    const during = await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      const view = [...document.querySelectorAll('[data-slot=queue-view]')].find((v) => !v.closest('[data-shown=false]'));
      const field = view.querySelector('[aria-label=Filter]');
      const started = performance.now();
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, field.value + '/');
      field.dispatchEvent(new Event('input', { bubbles: true }));
      requestAnimationFrame(() => setTimeout(() => done({
        afterMs: Math.round(performance.now() - started),
        stopped: view.textContent.includes(${JSON.stringify(stoppedText)}),
        value: field.value,
      }), 0));`);
    t.note(`the page answered ${during.afterMs} ms after the pattern was complete`);
    assert.deepEqual({ stopped: during.stopped, value: during.value }, { stopped: false, value: 'payload ~ /a*a*a*a*a*a*a*a*a*a*a*a*b/' },
      'the page painted and answered while the pattern was still running');
    seen = await waitQueueView(t, session, 'the runaway pattern stopped', (view) => view.banners.includes(stoppedText));
    assert.equal(seen.rows.length, 6, 'a stopped filter shows every row');
    await t.screenshot(session, 'queue-filter-stopped');
    await filter('');
    await waitQueueView(t, session, 'the filter cleared', (view) => view.banners.every((banner) => !banner.includes('filter')) && view.rows.length === 6);

    // The inspector's dead-letter block.
    await pressMessage(t, session, 'm3');
    seen = await waitQueueView(t, session, 'm3 inspected', (view) => view.inspectorLabel === 'Message' && view.inspector.startsWith('Message m3'));
    assert.match(seen.inspector, /dead-lettered from orders rejected · 1×/);
    assert.match(seen.inspector, /queueordersexchange\(AMQP default\)routing keysordersreasonrejected · 1×died at/);
    assert.match(seen.inspector, /Replay to orders/);
    await t.screenshot(session, 'queue-inspector');

    // Export JSON to a typed path: the file holds the six messages with the broker's own properties.
    const exports = path.join(t.root, 'exports');
    await mkdir(exports);
    const exported = path.join(exports, 'dead letters.json');
    await clickInView(t, session, 'Export JSON', '[data-slot=result-line]');
    const shown = await dialogs.shown('save');
    assert.equal(shown.field, 'orders.dlq-messages.json', 'the save dialog offers the queue\'s name');
    await dialogs.save(exported, { screenshot: 'queue-export-save-dialog' });
    await t.waitFor('the export toast', () => session.execute(
      'return [...document.querySelectorAll("[data-sonner-toast]")].some((toast) => toast.textContent.includes("Exported 6 messages"));'));
    const records = JSON.parse(await readFile(exported, 'utf8'));
    const held = await management.post(`queues/${encodeURIComponent(vhost)}/orders.dlq/get`, { count: 6, ackmode: 'ack_requeue_true', encoding: 'auto' });
    assert.equal(records.length, 6);
    records.forEach((record, index) => {
      const published = orders[index];
      assert.deepEqual(Object.keys(record), ['exchange', 'routing_key', 'redelivered', 'properties', 'payload', 'payload_encoding']);
      assert.equal(record.exchange, held[index].exchange);
      assert.equal(record.routing_key, held[index].routing_key);
      assert.deepEqual(record.properties, held[index].properties, `the properties of ${published.id}`);
      assert.equal(record.properties.message_id, published.id);
      if (published.payload.startsWith('{'))
        assert.deepEqual([record.payload, record.payload_encoding], [JSON.parse(published.payload), 'json']);
      else
        assert.deepEqual([record.payload, record.payload_encoding], [published.payload, 'string']);
    });

    // Replay two chosen rows: the plain question of a production profile, then orders +2, the DLQ −2.
    await pressMessage(t, session, 'm2', { ctrl: true });
    await waitQueueView(t, session, 'two rows chosen', (view) => view.resultLine?.includes('2 selected'));
    await clickInView(t, session, 'Replay', '[data-slot=result-line]');
    question = await waitConfirm(t, session, 'the replay question', (shown) => shown.title === 'Replay 2 messages?');
    assert.equal(question.typed, null, 'a replay asks without typing');
    assert.match(question.text, /They are published again where they were first sent \(from x-death\) on Production orders, and taken off orders\.dlq once the broker confirms\./);
    await clickInDialog(t, session, 'Replay 2 messages');
    await waitNoDialog(t, session);
    seen = await waitQueueView(t, session, 'the replayed rows gone', (view) => view.rows.length === 4 && view.progress === null);
    assert.deepEqual(seen.rows.map((cells) => cells[1]).sort(), ['m1', 'm4', 'm5', 'm6']);
    await waitCount(t, tools, vhost, 'orders', 2);
    await waitCount(t, tools, vhost, 'orders.dlq', 4);

    // Delete one row after typing the queue's name: the DLQ −1.
    await pressMessage(t, session, 'm6');
    await waitQueueView(t, session, 'm6 inspected', (view) => view.inspector?.startsWith('Message m6'));
    await clickInView(t, session, 'Delete', '[data-inspector] [data-slot=inspector-body]');
    question = await waitConfirm(t, session, 'the delete question', (shown) => shown.title === 'Delete this message?');
    assert.match(question.text, /The message is taken off orders\.dlq and acknowledged, so the broker forgets it\. This cannot be undone\./);
    assert.equal(question.typed, `${connection} is production. Type orders.dlq to confirm`);
    await typeGuard(t, session, keys, 'orders.dlq', 'Delete message');
    await t.screenshot(session, 'queue-typed-confirmation');
    await clickInDialog(t, session, 'Delete message');
    await waitNoDialog(t, session);
    seen = await waitQueueView(t, session, 'the deleted row gone', (view) => view.rows.length === 3);
    await waitCount(t, tools, vhost, 'orders.dlq', 3);
    assert.equal(await readConfirm(session), null);
  },
};
