// What the message-dialog scenarios share: queues filled fast inside the broker (the management API's
// publish is far too slow for tens of thousands), profiles with and without AMQP saved and connected in
// the Explorer, and page scripts that read the move dialog, its picker and the toasts as a user sees them.
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { promisify } from 'node:util';

import { profileInput, refreshExplorer, rowAction, saveProfile, waitConnected } from './explorer.mjs';

const run = promisify(execFile);

/** The broker's AMQP port and its rabbitmqctl, from the env file VELMORA_TEST_PEERS names. */
export function brokerTools() {
  const values = {};
  for (const line of readFileSync(process.env.VELMORA_TEST_PEERS, 'utf8').split('\n')) {
    const match = /^([A-Z0-9_]+)=(.*)$/.exec(line);
    if (match)
      values[match[1]] = match[2];
  }
  return { amqpPort: Number(values.VELMORA_BROKER_AMQP_PORT), ctl: values.VELMORA_BROKER_CTL };
}

// A text as an Erlang binary of its UTF-8 bytes, which needs no quoting whatever the text holds.
const erlangBinary = (text) => `<<${[...Buffer.from(text, 'utf8')].join(',')}>>`;

/**
 * Publishes `count` small transient messages inside the broker, through `exchange` ("" is the default
 * exchange) with `routingKey`: thousands a second, where the management API's publish manages dozens.
 * The queues must be durable: on this broker a publish from rabbitmqctl doesn't reach a transient one.
 */
export async function publishInBroker(tools, vhost, exchange, routingKey, count, payload = 'message') {
  const script = [
    `X = rabbit_misc:r(${erlangBinary(vhost)}, exchange, ${exchange === '' ? '<<>>' : erlangBinary(exchange)}),`,
    `[rabbit_basic:publish(X, ${erlangBinary(routingKey)}, [{delivery_mode, 1}], ${erlangBinary(payload)}) || _ <- lists:seq(1, ${count})],`,
    'ok.',
  ].join(' ');
  const { stdout } = await run(tools.ctl, ['eval', script], { maxBuffer: 1 << 20 });
  if (stdout.trim() !== 'ok')
    throw new Error(`publishing in the broker: ${stdout}`);
}

/**
 * Saves a profile for the run's broker, AMQP on or off, and connects it with a double-click in the
 * Explorer. Answers its id.
 */
export async function connectMessagesProfile(t, session, peer, tools, { name, amqp }) {
  const input = profileInput(peer, { name });
  input.amqp = { enabled: amqp, host: null, port: tools.amqpPort, tls: false };
  const saved = await saveProfile(t, session, input);
  await refreshExplorer(t, session);
  await rowAction(t, session, name, 'dblclick');
  await waitConnected(t, session, name);
  return saved.id;
}

/** Opens an object dialog through the hook of a page under automation. */
export function openDialog(session, kind, context) {
  return session.execute('window.__velmoraAutomation__.openDialog(arguments[0], arguments[1]); return true;', [kind, context]);
}

// The move dialog as the user sees it: title, body text, buttons (enabled or not), the chosen
// options, the picker's rows and the progress line.
const moveDialogScript = `
  const dialog = document.querySelector('[role=dialog]');
  if (!dialog)
    return null;
  const pressed = (group) => dialog.querySelector('[role=group][aria-label="' + group + '"] [aria-pressed=true]')?.textContent ?? null;
  const picker = dialog.querySelector('[role=grid][aria-label=Queues]');
  return {
    title: dialog.querySelector('[data-slot=dialog-title]')?.textContent ?? null,
    text: dialog.textContent,
    buttons: Object.fromEntries([...dialog.querySelectorAll('button')].map((b) => [(b.getAttribute('aria-label') ?? b.textContent).trim(), !b.disabled])),
    target: pressed('Target'),
    scope: pressed('How many'),
    picker: picker ? [...picker.querySelectorAll('tbody tr[data-index]')].map((row) => row.querySelector('td')?.textContent.trim()) : null,
    pickerEmpty: picker ? picker.textContent : null,
    progress: dialog.querySelector('[role=status]')?.textContent ?? null,
  };`;

// Presses the mouse on the picker's row of the given queue, as a click on it does.
const pressPickerRowScript = `
  const picker = document.querySelector('[role=dialog] [role=grid][aria-label=Queues]');
  const row = picker && [...picker.querySelectorAll('tbody tr[data-index]')].find((tr) => tr.querySelector('td')?.textContent.trim() === arguments[0]);
  if (!row)
    return false;
  row.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  row.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, button: 0 }));
  row.dispatchEvent(new MouseEvent('click', { bubbles: true, button: 0 }));
  return true;`;

/** The dialog helpers of one session. */
export function moveDialog(t, session) {
  const read = () => session.execute(moveDialogScript);
  return {
    read,
    wait: (what, predicate, options) => t.waitFor(what, async () => {
      const seen = await read();
      return seen && predicate(seen) ? seen : null;
    }, { timeoutMs: 60_000, ...options }),
    pressQueue: (name) => t.waitFor(`the queue ${name} in the picker`, () => session.execute(pressPickerRowScript, [name])),
  };
}

/** The texts of the toasts on screen. */
export function toasts(session) {
  return session.execute('return [...document.querySelectorAll("[data-sonner-toast]")].map((toast) => toast.textContent);');
}

/** Waits until the management figures (which lag) show `predicate` true of the queue's ready count. */
export async function waitQueue(t, management, vhost, queue, predicate, what) {
  let last;
  try {
    await t.waitFor(what ?? `the figures of ${queue}`, async () => {
      const info = await management.get(`queues/${encodeURIComponent(vhost)}/${encodeURIComponent(queue)}?columns=messages_ready`);
      last = info.messages_ready;
      return predicate(last);
    }, { timeoutMs: 60_000, intervalMs: 500 });
  } catch (error) {
    throw new Error(`${error.message}; ${queue} has ${last} ready`);
  }
}
