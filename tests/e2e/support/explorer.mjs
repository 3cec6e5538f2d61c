// What the Explorer, palette and problems scenarios share: the run's broker and its management API,
// names of the scenario's own, saving profiles through the page's bridge, and reading the Explorer
// tree, the palette and the problem rows as the user sees them.
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';

/** The broker of the run, from the env file VELMORA_TEST_PEERS names; null when none is given. */
export function brokerPeer() {
  const file = process.env.VELMORA_TEST_PEERS;
  if (!file)
    return null;
  const values = {};
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const match = /^([A-Z0-9_]+)=(.*)$/.exec(line);
    if (match)
      values[match[1]] = match[2];
  }
  return {
    host: values.VELMORA_BROKER_HOST,
    httpPort: Number(values.VELMORA_BROKER_HTTP_PORT),
    user: values.VELMORA_BROKER_ADMIN_USER,
    password: values.VELMORA_BROKER_ADMIN_PASSWORD,
  };
}

/**
 * The broker, or null after saying why the scenario is skipped; with VELMORA_REQUIRE_PEERS=1 a missing
 * broker fails the scenario instead.
 */
export function requireBroker(t) {
  const peer = brokerPeer();
  if (peer)
    return peer;
  if (process.env.VELMORA_REQUIRE_PEERS === '1')
    throw new Error('VELMORA_TEST_PEERS is not set, and VELMORA_REQUIRE_PEERS=1 asks for the broker');
  t.note('skipped: VELMORA_TEST_PEERS names no broker env file (scripts/test-peers.sh starts one)');
  return null;
}

/** A name no other scenario (or run) uses. */
export function uniqueName(prefix) {
  return `${prefix}-${randomBytes(4).toString('hex')}`;
}

/** The broker's management API, as the admin user; for setting up and checking, never for the app. */
export class Management {
  constructor(peer, { user = peer.user, password = peer.password } = {}) {
    this.base = `http://${peer.host}:${peer.httpPort}/api`;
    this.peer = peer;
    this.authorization = `Basic ${Buffer.from(`${user}:${password}`).toString('base64')}`;
  }

  async request(method, path, body) {
    const response = await fetch(`${this.base}/${path}`, {
      method,
      headers: { authorization: this.authorization, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok)
      throw new Error(`${method} ${path}: ${response.status} ${text}`);
    return text ? JSON.parse(text) : null;
  }

  get(path) { return this.request('GET', path); }
  put(path, body = {}) { return this.request('PUT', path, body); }
  post(path, body = {}) { return this.request('POST', path, body); }
  del(path) { return this.request('DELETE', path); }

  /** Makes a vhost of the scenario's own, removed when the scenario ends. */
  async vhost(t, name) {
    await this.put(`vhosts/${encodeURIComponent(name)}`);
    await this.put(`permissions/${encodeURIComponent(name)}/${encodeURIComponent(this.peer.user)}`, { configure: '.*', write: '.*', read: '.*' });
    t.defer(() => this.del(`vhosts/${encodeURIComponent(name)}`).catch(() => {}));
    return name;
  }

  /** Makes a user of the scenario's own, removed when the scenario ends. */
  async user(t, name, password, { tags = 'management', vhost = null } = {}) {
    await this.put(`users/${encodeURIComponent(name)}`, { password, tags });
    if (vhost !== null)
      await this.put(`permissions/${encodeURIComponent(vhost)}/${encodeURIComponent(name)}`, { configure: '.*', write: '.*', read: '.*' });
    t.defer(() => this.del(`users/${encodeURIComponent(name)}`).catch(() => {}));
    return name;
  }

  queue(vhost, name, body = {}) {
    return this.put(`queues/${encodeURIComponent(vhost)}/${encodeURIComponent(name)}`, { durable: true, ...body });
  }

  /** Makes `count` classic queues named `${prefix}-00001` and on, a few requests at a time. */
  async queues(vhost, prefix, count, { parallel = 16 } = {}) {
    let next = 0;
    const worker = async () => {
      while (next < count) {
        const index = ++next;
        await this.queue(vhost, `${prefix}-${String(index).padStart(5, '0')}`, { durable: false });
      }
    };
    await Promise.all(Array.from({ length: parallel }, worker));
  }

  /** Publishes `count` small messages to a queue through the default exchange, a few at a time. */
  async fill(vhost, queue, count, { parallel = 8 } = {}) {
    let next = 0;
    const worker = async () => {
      while (next < count) {
        const index = next++;
        const answer = await this.post(`exchanges/${encodeURIComponent(vhost)}/amq.default/publish`, {
          properties: {},
          routing_key: queue,
          payload: `m${index}`,
          payload_encoding: 'string',
        });
        if (!answer.routed)
          throw new Error(`a message to ${queue} was not routed`);
      }
    };
    await Promise.all(Array.from({ length: parallel }, worker));
  }

  /** Waits until the management figures show the queue's ready count (they lag by the statistics interval). */
  waitReady(t, vhost, queue, count) {
    return t.waitFor(`${count} ready messages in ${queue}`, async () => {
      const info = await this.get(`queues/${encodeURIComponent(vhost)}/${encodeURIComponent(queue)}?columns=messages_ready`);
      return info.messages_ready === count;
    }, { timeoutMs: 60_000, intervalMs: 500 });
  }
}

/** A profile input for the run's broker with a user and password. */
export function profileInput(peer, { name, user = peer.user, password = peer.password, environment = 'development', readOnly = false }) {
  return {
    id: null,
    name,
    color: null,
    environment,
    source: { kind: 'uri', uri: `http://${peer.host}:${peer.httpPort}` },
    auth: 'password',
    username: user,
    password,
    amqp: { enabled: false, host: null, port: 5672, tls: false },
    sshTunnel: null,
    advanced: { requestTimeoutMs: null, refreshIntervalMs: null, readOnly, typedConfirmation: false, showSystemObjects: false },
  };
}

/** Saves a profile through the page's bridge and answers its list entry. */
export async function saveProfile(t, session, input) {
  const answer = await t.invoke(session, 'save_connection_profile', { input });
  if (!answer.ok)
    throw new Error(`saving the profile ${input.name}: ${answer.error}`);
  return answer.value;
}

/** Makes the page load the profile list again, as the Explorer's Refresh does. */
export async function refreshExplorer(t, session) {
  await clickButton(t, session, 'Refresh', '[data-slot=explorer]');
}

// Clicks the button of the given accessible name inside `where` (default the page).
const clickButtonScript = `
  const [name, where] = arguments;
  const scope = where ? document.querySelector(where) : document;
  if (!scope)
    return false;
  const label = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
  const target = [...scope.querySelectorAll('button, [role=menuitem], [role=option]')].find((element) => label(element) === name);
  if (!target || target.disabled || target.getAttribute('aria-disabled') === 'true')
    return false;
  target.click();
  return true;`;

export function clickButton(t, session, name, where) {
  return t.waitFor(`the button "${name}"`, () => session.execute(clickButtonScript, [name, where ?? null]));
}

// The tree's rows as the user sees them, with where each is on screen inside the tree.
const treeScript = `
  const tree = document.querySelector('[role=tree][aria-label=Clusters]');
  if (!tree || tree.closest('[hidden]'))
    return null;
  const box = tree.getBoundingClientRect();
  return [...tree.querySelectorAll('[role=treeitem], [data-slot=tree-note]')].map((row) => {
    const rect = row.getBoundingClientRect();
    const label = row.querySelector(':scope > span.truncate, :scope > span.flex-1');
    return {
      note: row.dataset.slot === 'tree-note',
      slot: row.dataset.slot,
      label: row.dataset.slot === 'tree-note' ? row.textContent : (label ? label.textContent : row.textContent),
      text: row.textContent,
      level: Number(row.getAttribute('aria-level')),
      expanded: row.getAttribute('aria-expanded'),
      selected: row.getAttribute('aria-selected') === 'true',
      title: row.getAttribute('title'),
      right: row.querySelector('[data-slot=group-count]')?.textContent ?? null,
      visible: rect.top >= box.top - 1 && rect.bottom <= box.bottom + 1,
    };
  });`;

/** Scrolls the tree to a place, as the wheel would. */
export function scrollTree(session, top) {
  return session.execute(`const tree = document.querySelector('[role=tree][aria-label=Clusters]');
    tree.scrollTop = arguments[0];
    tree.dispatchEvent(new Event('scroll'));`, [top]);
}

export function treeRows(session) {
  return session.execute(treeScript);
}

/** Waits until the tree has rows for which `predicate` holds, and answers them. */
export async function waitTree(t, session, what, predicate, options) {
  let last = null;
  try {
    return await t.waitFor(what, async () => {
      last = await treeRows(session);
      return last && predicate(last) ? last : null;
    }, { timeoutMs: 45_000, ...options });
  } catch (error) {
    const search = await session.execute('return document.querySelector("[data-slot=explorer] input[type=search]")?.value ?? null;').catch(() => null);
    const shown = last?.map((row) => `${'  '.repeat(Math.max(0, row.level - 1))}${row.label}${row.right ? ` (${row.right})` : ''}`);
    throw new Error(`${error.message}; the search box held ${JSON.stringify(search)} and the tree showed:\n${shown?.join('\n') ?? 'nothing'}`);
  }
}

// Clicks, double-clicks or presses a key on the first tree row whose label is exactly `label`
// (after `after`, the label of a row above it, when given).
const rowActionScript = `
  const [label, action, after, part] = arguments;
  const tree = document.querySelector('[role=tree][aria-label=Clusters]');
  const rows = [...tree.querySelectorAll('[role=treeitem]')];
  const labelOf = (row) => (row.querySelector(':scope > span.truncate, :scope > span.flex-1') ?? row).textContent;
  const start = after === null ? 0 : rows.findIndex((row) => labelOf(row) === after);
  if (start < 0)
    return false;
  const row = rows.slice(start).find((row) => labelOf(row) === label);
  if (!row)
    return false;
  const target = part === 'chevron' ? row.querySelector('[data-slot=tree-chevron]') : row;
  if (!target)
    return false;
  if (action === 'dblclick') {
    target.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
  } else if (action === 'contextmenu') {
    const rect = row.getBoundingClientRect();
    const init = { bubbles: true, cancelable: true, button: 2, clientX: rect.left + 20, clientY: rect.top + 8, pointerType: 'mouse' };
    row.dispatchEvent(new PointerEvent('pointerdown', init));
    row.dispatchEvent(new MouseEvent('contextmenu', init));
  } else {
    (target instanceof SVGElement ? target : row).dispatchEvent(new MouseEvent('click', { bubbles: true }));
  }
  row.focus();
  return true;`;

export function rowAction(t, session, label, action = 'click', { after = null, part = null } = {}) {
  return t.waitFor(`the tree row "${label}"`, () => session.execute(rowActionScript, [label, action, after, part]));
}

// The entries of the open menu.
const menuScript = `
  const menu = document.querySelector('[data-slot=context-menu-content], [data-slot=dropdown-menu-content]');
  if (!menu)
    return null;
  return [...menu.querySelectorAll('[data-slot=menu-item], [data-slot=menu-heading], [data-slot=menu-separator]')].map((entry) =>
    entry.dataset.slot === 'menu-separator' ? '---' : entry.dataset.slot === 'menu-heading' ? '# ' + entry.textContent : entry.textContent);`;

export function openMenuEntries(session) {
  return session.execute(menuScript);
}

/** Closes an open menu with Escape, through the page. */
export function closeMenu(session) {
  return session.execute(`document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`);
}

// The problem rows of a list (the panel's or the inspector's).
const problemRowsScript = `
  const [where] = arguments;
  const scope = document.querySelector(where);
  if (!scope)
    return null;
  return [...scope.querySelectorAll('[data-slot=problem-row]')].map((row) => ({
    severity: row.dataset.severity,
    text: row.textContent,
    title: row.getAttribute('title'),
  }));`;

export function problemRows(session, where) {
  return session.execute(problemRowsScript, [where]);
}

/** Waits until the Explorer shows a connection as connected (only a connected one can be expanded). */
export function waitConnected(t, session, name) {
  return waitTree(t, session, `the connection ${name} to be connected`, (rows) =>
    rows.some((row) => row.slot === 'connection-row' && row.label === name && row.expanded !== null));
}

/** Clicks the first button whose accessible name starts with `prefix`. */
export function clickButtonStarting(t, session, prefix) {
  return t.waitFor(`a button "${prefix}…"`, () => session.execute(`
    const label = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
    const target = [...document.querySelectorAll('button')].find((element) => label(element).startsWith(arguments[0]) && !element.disabled);
    if (!target)
      return false;
    target.click();
    return true;`, [prefix]));
}

// The open palette as the user sees it: its query, its items by group, and its status lines.
const paletteScript = `
  const dialog = document.querySelector('[data-slot=quick-open]');
  if (!dialog)
    return null;
  const groups = [...dialog.querySelectorAll('[cmdk-group]')].filter((group) => !group.hidden).map((group) => ({
    heading: group.querySelector('[cmdk-group-heading]')?.textContent ?? '',
    items: [...group.querySelectorAll('[cmdk-item]')].map((item) => ({ value: item.dataset.value, text: item.textContent, selected: item.dataset.selected === 'true' })),
  }));
  return {
    query: dialog.querySelector('input')?.value ?? null,
    groups,
    alerts: [...dialog.querySelectorAll('[role=alert]')].map((alert) => alert.textContent),
    text: dialog.textContent,
  };`;

export function paletteState(session) {
  return session.execute(paletteScript);
}

/** The titles of the open tabs, in the strip's order, with the shown one marked by "*". */
export function tabTitles(session) {
  return session.execute(`return [...document.querySelectorAll('[role=tablist][aria-label="Open tabs"] [role=tab]')]
    .map((tab) => (tab.getAttribute('aria-selected') === 'true' ? '*' : '') + (tab.getAttribute('title') ?? '').split('\\n')[0]);`);
}
