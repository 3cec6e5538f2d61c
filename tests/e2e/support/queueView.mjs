// What the queue tab scenarios share: a production profile with AMQP, queue tabs opened from the
// Explorer, messages published with their own ids, the broker's own count of a queue (which doesn't lag
// like the management figures), and page scripts that read the queue tab and answer its confirmations
// the way a user sees them.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { profileInput, refreshExplorer, rowAction, saveProfile, waitConnected, waitTree } from './explorer.mjs';

const run = promisify(execFile);

/** Saves a production profile (typed confirmation on) with AMQP for the run's broker and connects it. */
export async function connectProduction(t, session, peer, tools, name) {
  const input = profileInput(peer, { name, environment: 'production' });
  input.amqp = { enabled: true, host: null, port: tools.amqpPort, tls: false };
  const saved = await saveProfile(t, session, input);
  await refreshExplorer(t, session);
  await rowAction(t, session, name, 'dblclick');
  await waitConnected(t, session, name);
  return saved.id;
}

/**
 * Opens a queue's tab from the Explorer as a user does: the connection's vhost, its Queues (or
 * Streams) group, then the queue's row.
 */
export async function openQueueTab(t, session, { connection, vhost, queue, group = 'Queues' }) {
  let rows = await waitTree(t, session, `the vhost ${vhost} under ${connection}`, (rows) => rows.some((row) => row.label === vhost));
  const vhostRow = rows.slice(rows.findIndex((row) => row.label === connection)).find((row) => row.label === vhost);
  if (vhostRow.expanded !== 'true') {
    await rowAction(t, session, vhost, 'click', { after: connection });
    rows = await waitTree(t, session, `the groups of ${vhost}`, (rows) => rows.some((row) => row.label === group && row.slot === 'group-row'));
  }
  const groupRow = rows.slice(rows.findIndex((row) => row.label === vhost)).find((row) => row.label === group);
  if (groupRow?.expanded !== 'true')
    await rowAction(t, session, group, 'click', { after: vhost, part: 'chevron' });
  await waitTree(t, session, `${queue} in ${group}`, (rows) => rows.some((row) => row.label === queue));
  await rowAction(t, session, queue, 'click', { after: vhost });
  await waitQueueView(t, session, `the tab of ${queue}`, (view) => view.name === queue);
}

/** Closes the shown tab with its close button. */
export async function closeShownTab(t, session) {
  await t.waitFor('the shown tab closed', () => session.execute(`
    const tab = document.querySelector('[role=tablist][aria-label="Open tabs"] [role=tab][aria-selected=true]');
    const close = tab?.parentElement?.querySelector('button[aria-label^="Close "]') ?? tab?.querySelector('button[aria-label^="Close "]');
    if (!close)
      return false;
    close.click();
    return true;`));
}

// The queue tab on screen as the user sees it.
const queueViewScript = `
  const view = [...document.querySelectorAll('[data-slot=queue-view]')].find((element) => !element.closest('[data-shown=false]'));
  if (!view)
    return null;
  const grid = view.querySelector('[role=grid]');
  const pressed = (group) => view.querySelector('[role=group][aria-label="' + group + '"] [aria-pressed=true]')?.textContent ?? null;
  const label = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
  const inspector = view.querySelector('[data-inspector]');
  return {
    view: view.dataset.view,
    name: view.querySelector('[data-slot=view-title]')?.textContent ?? null,
    status: view.querySelector('[data-slot=view-toolbar]')?.textContent ?? null,
    banners: [...view.querySelectorAll('[data-slot=banner]')].map((banner) => banner.textContent),
    tiles: [...view.querySelectorAll('[data-slot=tile-row] > *')].map((tile) => tile.textContent),
    mode: pressed('Ack mode'),
    start: pressed('Start offset'),
    resultLine: view.querySelector('[data-slot=result-line]')?.textContent ?? null,
    progress: view.querySelector('[data-slot=transfer-progress]')?.textContent ?? null,
    empty: view.querySelector('[data-slot=empty-state]')?.textContent ?? null,
    table: grid ? grid.getAttribute('aria-label') : null,
    rows: grid ? [...grid.querySelectorAll('tbody tr[data-index]')].map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim())) : [],
    selected: grid ? [...grid.querySelectorAll('tbody tr[aria-selected=true]')].length : 0,
    inspector: inspector ? inspector.textContent : null,
    inspectorLabel: inspector ? inspector.getAttribute('aria-label') : null,
    buttons: Object.fromEntries([...view.querySelectorAll('button')].map((button) => [label(button), !button.disabled])),
    filterInvalid: view.querySelector('[aria-label=Filter]')?.getAttribute('aria-invalid') === 'true',
  };`;

export function readQueueView(session) {
  return session.execute(queueViewScript);
}

/** Waits until the shown queue tab satisfies `predicate`; answers what it showed then. */
export async function waitQueueView(t, session, what, predicate, options) {
  let last = null;
  try {
    return await t.waitFor(what, async () => {
      last = await readQueueView(session);
      return last && predicate(last) ? last : null;
    }, { timeoutMs: 45_000, ...options });
  } catch (error) {
    throw new Error(`${error.message}; the queue tab showed ${JSON.stringify(last)}`);
  }
}

// Clicks a button of the shown queue tab by its accessible name (exact, else the first starting with it).
const clickInViewScript = `
  const [name, where] = arguments;
  const view = [...document.querySelectorAll('[data-slot=queue-view]')].find((element) => !element.closest('[data-shown=false]'));
  const scope = view && (where ? view.querySelector(where) : view);
  if (!scope)
    return false;
  const label = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
  const buttons = [...scope.querySelectorAll('button')];
  const target = buttons.find((element) => label(element) === name) ?? buttons.find((element) => label(element).startsWith(name));
  if (!target || target.disabled)
    return false;
  target.click();
  return true;`;

export function clickInView(t, session, name, where) {
  return t.waitFor(`the button "${name}" in the queue tab`, () => session.execute(clickInViewScript, [name, where ?? null]));
}

// Presses the mouse on the messages table's row whose cell in column `column` is `text`.
const pressMessageScript = `
  const [text, column, ctrl] = arguments;
  const view = [...document.querySelectorAll('[data-slot=queue-view]')].find((element) => !element.closest('[data-shown=false]'));
  const grid = view?.querySelector('[role=grid][aria-label=Messages]');
  const row = grid && [...grid.querySelectorAll('tbody tr[data-index]')].find((tr) => tr.querySelectorAll('td')[column]?.textContent.trim() === text);
  if (!row)
    return false;
  row.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, ctrlKey: Boolean(ctrl) }));
  return true;`;

/** Chooses a message row by its message id (the column after the row number), with Ctrl to add it. */
export function pressMessage(t, session, messageId, { ctrl = false, column = 1 } = {}) {
  return t.waitFor(`the message ${messageId}`, () => session.execute(pressMessageScript, [messageId, column, ctrl]));
}

// The confirmation dialog as shown: its title, message, the text to type and its buttons.
const confirmScript = `
  const dialog = document.querySelector('[role=dialog]');
  if (!dialog)
    return null;
  const label = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
  return {
    title: dialog.querySelector('[data-slot=dialog-title]')?.textContent ?? null,
    text: dialog.textContent,
    typed: dialog.querySelector('label[for="confirm-typed"]')?.textContent ?? null,
    field: document.getElementById('confirm-typed')?.value ?? null,
    buttons: Object.fromEntries([...dialog.querySelectorAll('button')].map((button) => [label(button), !button.disabled])),
  };`;

export function readConfirm(session) {
  return session.execute(confirmScript);
}

export function waitConfirm(t, session, what, predicate = () => true) {
  return t.waitFor(what, async () => {
    const seen = await readConfirm(session);
    return seen && predicate(seen) ? seen : null;
  });
}

/** Types the guard into a typed confirmation with keys, as a user does, and waits until the confirm button is enabled. */
export async function typeGuard(t, session, keys, text, confirmLabel) {
  await t.waitFor('the typed confirmation field focused', () => session.execute(`
    const field = document.getElementById('confirm-typed');
    if (field === null)
      return false;
    // Held since the last look: the dialog's own focus handling may still move it as the dialog opens.
    if (document.activeElement === field)
      return true;
    field.focus();
    return false;`));
  await keys('type', '--delay', '15', text);
  return waitConfirm(t, session, `"${confirmLabel}" enabled after typing ${text}`, (seen) => seen.field === text && seen.buttons[confirmLabel] === true);
}

/** Clicks a button of the open dialog by its label. */
export function clickInDialog(t, session, name) {
  return t.waitFor(`the dialog button "${name}"`, () => session.execute(`
    const dialog = document.querySelector('[role=dialog]');
    const target = dialog && [...dialog.querySelectorAll('button')].find((button) => (button.getAttribute('aria-label') ?? button.textContent).trim() === arguments[0]);
    if (!target || target.disabled)
      return false;
    target.click();
    return true;`, [name]));
}

export function waitNoDialog(t, session) {
  return t.waitFor('the dialog to close', async () => (await readConfirm(session)) === null);
}

/**
 * The broker's own message count of a queue, from the queue itself: unlike the management figures it
 * doesn't lag by the statistics interval.
 */
export async function brokerCount(tools, vhost, queue) {
  const { stdout } = await run(tools.ctl, ['list_queues', '-p', vhost, '--no-table-headers', '--quiet', 'name', 'messages'], { maxBuffer: 1 << 20 });
  for (const line of stdout.split('\n')) {
    const [name, count] = line.split('\t');
    if (name === queue)
      return Number(count);
  }
  throw new Error(`no queue ${queue} in ${vhost}: ${stdout}`);
}

/** Waits until the broker counts `count` messages in the queue. */
export async function waitCount(t, tools, vhost, queue, count) {
  let last;
  try {
    await t.waitFor(`${count} messages in ${queue}`, async () => {
      last = await brokerCount(tools, vhost, queue);
      return last === count;
    }, { timeoutMs: 60_000, intervalMs: 300 });
  } catch (error) {
    throw new Error(`${error.message}; the broker counts ${last}`);
  }
}

// A text as an Erlang binary of its UTF-8 bytes, which needs no quoting whatever the text holds.
const erlangBinary = (text) => `<<${[...Buffer.from(text, 'utf8')].join(',')}>>`;

/**
 * Publishes `count` persistent messages inside the broker, each with the message id `${prefix}${i}`
 * (i from 1): thousands a second, each one told apart by its id.
 */
export async function publishNumbered(tools, vhost, routingKey, count, prefix) {
  const prefixBytes = [...Buffer.from(prefix, 'utf8')].map(String);
  const script = [
    `X = rabbit_misc:r(${erlangBinary(vhost)}, exchange, <<>>),`,
    `[rabbit_basic:publish(X, ${erlangBinary(routingKey)}, [{delivery_mode, 2}, {message_id, <<${[...prefixBytes, '(integer_to_binary(I))/binary'].join(',')}>>}], <<"numbered">>) || I <- lists:seq(1, ${count})],`,
    'ok.',
  ].join(' ');
  const { stdout } = await run(tools.ctl, ['eval', script], { maxBuffer: 1 << 20 });
  if (stdout.trim() !== 'ok')
    throw new Error(`publishing in the broker: ${stdout}`);
}

/** Publishes messages through the management API, each `{ id, payload, headers }`, to a queue of the default exchange. */
export async function publishMessages(management, vhost, queue, messages) {
  for (const { id, payload, headers = {} } of messages) {
    const answer = await management.post(`exchanges/${encodeURIComponent(vhost)}/amq.default/publish`, {
      properties: { message_id: id, headers, content_type: payload.startsWith('{') ? 'application/json' : 'text/plain' },
      routing_key: queue,
      payload,
      payload_encoding: 'string',
    });
    if (!answer.routed)
      throw new Error(`the message ${id} to ${queue} was not routed`);
  }
}
