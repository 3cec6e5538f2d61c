// What the scenarios of the broker views share: the run's broker and its management API, a virtual
// host of the scenario's own, profiles saved and connected in the app, plain AMQP clients, and the
// page driven by clicks and keys.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';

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
    httpPort: values.VELMORA_BROKER_HTTP_PORT,
    amqpPort: values.VELMORA_BROKER_AMQP_PORT,
    user: values.VELMORA_BROKER_ADMIN_USER,
    password: values.VELMORA_BROKER_ADMIN_PASSWORD,
  };
}

/** The broker, or null after noting the skip; throws when VELMORA_REQUIRE_PEERS=1 asks for it. */
export function requirePeer(t) {
  const peer = brokerPeer();
  if (peer)
    return peer;
  if (process.env.VELMORA_REQUIRE_PEERS === '1')
    throw new Error('VELMORA_TEST_PEERS is not set, and VELMORA_REQUIRE_PEERS=1 asks for the broker');
  t.note('skipped: VELMORA_TEST_PEERS names no broker env file (scripts/test-peers.sh starts one)');
  return null;
}

const enc = encodeURIComponent;

/** The management API as the administrator, for setting up and checking what the app did. */
export function managementApi(peer) {
  const base = `http://${peer.host}:${peer.httpPort}/api/`;
  const authorization = `Basic ${Buffer.from(`${peer.user}:${peer.password}`).toString('base64')}`;
  const call = async (method, apiPath, body) => {
    const response = await fetch(base + apiPath, {
      method,
      headers: { authorization, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) {
      const error = new Error(`${method} ${apiPath}: ${response.status} ${text}`);
      error.status = response.status;
      throw error;
    }
    return text === '' ? null : JSON.parse(text);
  };
  return {
    get: (apiPath) => call('GET', apiPath),
    put: (apiPath, body = {}) => call('PUT', apiPath, body),
    post: (apiPath, body = {}) => call('POST', apiPath, body),
    del: (apiPath) => call('DELETE', apiPath),
    /** The object, or null when the broker answers 404. */
    async find(apiPath) {
      try {
        return await call('GET', apiPath);
      } catch (error) {
        if (error.status === 404)
          return null;
        throw error;
      }
    },
    enc,
  };
}

/** A virtual host for this scenario alone, removed when it ends. */
export async function ownVhost(t, api, peer) {
  const name = `e2e-${t.name}-${process.pid}`;
  await api.put(`vhosts/${enc(name)}`);
  await api.put(`permissions/${enc(name)}/${enc(peer.user)}`, { configure: '.*', write: '.*', read: '.*' });
  t.defer(() => api.del(`vhosts/${enc(name)}`).catch(() => {}));
  return name;
}

/**
 * Saves profiles for the broker in the app (each `{name, environment, readOnly}`, and `user` and
 * `password` when not the administrator's) and connects them; answers their ids in the given order.
 */
export async function connectProfiles(t, session, peer, profiles) {
  const ids = [];
  for (const profile of profiles) {
    const saved = await t.invoke(session, 'save_connection_profile', {
      input: {
        name: profile.name,
        environment: profile.environment ?? 'development',
        source: { kind: 'uri', uri: `http://${peer.host}:${peer.httpPort}` },
        auth: 'password',
        username: profile.user ?? peer.user,
        password: profile.password ?? peer.password,
        amqp: { enabled: true, host: null, port: Number(peer.amqpPort), tls: false },
        advanced: {
          requestTimeoutMs: null,
          refreshIntervalMs: null,
          readOnly: profile.readOnly ?? false,
          typedConfirmation: profile.environment === 'production',
          showSystemObjects: false,
        },
      },
    });
    assert.ok(saved.ok, `saving the profile ${profile.name}: ${saved.error}`);
    ids.push(saved.value.id);
  }
  for (const [index, id] of ids.entries()) {
    const connected = await automation(session, 'connectProfile', id);
    assert.equal(connected, true, `connecting: ${connected}`);
    await t.waitFor(`${index + 1} connected`, () => session.execute(
      'return document.querySelector("[data-slot=connection-switcher]")?.textContent === arguments[0];', [`${index + 1} connected`]), { timeoutMs: 60_000 });
  }
  return ids;
}

/** Calls a hook the page offers under automation; answers true, or the error's text. */
export function automation(session, hook, ...args) {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    Promise.resolve(window.__velmoraAutomation__[arguments[0]](...arguments[1])).then(() => done(true), (e) => done(String(e)));`,
  [hook, args]);
}

/** Starts the plain AMQP client of tests/e2e as a publisher or consumer; stopped when the scenario ends. */
export async function amqpClient(t, peer, { mode, vhost, name, target, routingKey = '', seconds = 240 }) {
  const binary = path.join(t.buildDir, 'tests/e2e/velmora-e2e-amqp-client');
  const child = spawn(binary, [mode, peer.host, peer.amqpPort, peer.user, peer.password, vhost, name, String(seconds), target, routingKey], {
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { output += chunk; });
  const ended = new Promise((resolve) => child.once('exit', resolve));
  t.defer(async () => {
    child.stdin.end();
    if (child.exitCode === null)
      child.kill('SIGTERM');
    await ended;
  });
  await t.waitFor(`the ${mode} client ${name}`, () => {
    if (child.exitCode !== null)
      throw new Error(`the ${mode} client ended: ${output}`);
    return output.includes('ready');
  });
  return child;
}

// Clicks the button-like element of the given accessible name (exact, else a prefix) in a scope.
const clickScript = `
  const [name, where] = arguments;
  const scope = where ? document.querySelector(where) : document;
  if (!scope)
    return false;
  // A control inside a <label> is named by the label's text.
  const label = (element) => (element.getAttribute('aria-label') ?? (element.textContent.trim() || element.closest('label')?.textContent || '')).trim();
  const candidates = [...scope.querySelectorAll('button, [role=button], [role=tab], [role=checkbox], [role=switch]')];
  const target = candidates.find((element) => label(element) === name) ?? candidates.find((element) => label(element).startsWith(name));
  if (!target || target.disabled)
    return false;
  target.scrollIntoView?.({ block: 'nearest' });
  target.click();
  return true;`;

// Picks an option of a native select by its value, as choosing it in the list does.
const selectScript = `
  const [selector, value] = arguments;
  const select = document.querySelector(selector);
  if (!select || ![...select.options].some((option) => option.value === value))
    return false;
  select.focus();
  const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
  setter.call(select, value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
  return select.value === value;`;

/** The page driven as a user: clicks, keys typed into the focused window, and what it shows. */
export function pageDriver(t, session, windowId) {
  const keys = (...args) => t.xdotool('windowfocus', '--sync', windowId, ...args);
  return {
    keys,
    click: (name, where) => t.waitFor(`the button "${name}"`, () => session.execute(clickScript, [name, where])),
    /** Clicks now if the button is there and enabled; answers whether it did. */
    clickNow: (name, where) => session.execute(clickScript, [name, where]),
    /** Focuses the field, replaces what it holds with `text` typed key by key. */
    async type(selector, text) {
      await t.waitFor(`the field ${selector}`, async () => {
        const focused = await session.execute(`
          const field = document.querySelector(arguments[0]);
          if (!field) return null;
          // Typed into only once the field has kept the focus since the last look: a menu or dialog that
          // just closed or opened may still hand the focus elsewhere.
          if (document.activeElement === field) return true;
          field.focus();
          if (document.activeElement === field) return false;
          const box = field.getBoundingClientRect();
          return [Math.round(box.x + Math.min(box.width / 2, 12)), Math.round(box.y + box.height / 2)];`, [selector]);
        // A field the page can't focus from a script is clicked, as the user would.
        if (Array.isArray(focused))
          await t.xdotool('mousemove', '--window', windowId, String(focused[0]), String(focused[1]), 'click', '1');
        return focused === true;
      });
      await keys('key', '--clearmodifiers', 'ctrl+a', 'BackSpace');
      if (text !== '')
        await keys('type', '--delay', '12', text);
      await t.waitFor(`${selector} to hold ${JSON.stringify(text)}`,
        () => session.execute('return document.querySelector(arguments[0])?.value === arguments[1];', [selector, text]));
    },
    select: (selector, value) => t.waitFor(`${value} chosen in ${selector}`, () => session.execute(selectScript, [selector, value])),
    text: (selector) => session.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]),
    waitText: (what, selector, predicate) => t.waitFor(what, async () => {
      const text = await session.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);
      return text !== null && predicate(text) ? text : null;
    }),
    exists: (selector) => session.execute('return document.querySelector(arguments[0]) !== null;', [selector]),
    /** The open object dialog's title, or null. */
    dialogTitle: () => session.execute('return document.querySelector("[role=dialog] [data-slot=dialog-title]")?.textContent ?? null;'),
    waitDialog: (title) => t.waitFor(`the dialog "${title}"`, async () =>
      (await session.execute('return [...document.querySelectorAll("[role=dialog] [data-slot=dialog-title]")].map((e) => e.textContent);')).includes(title)),
    waitNoDialog: () => t.waitFor('the dialog to close', () => session.execute('return document.querySelector("[role=dialog]") === null;')),
    /** The toasts shown, as their texts. */
    toasts: () => session.execute('return [...document.querySelectorAll("[data-sonner-toast]")].map((toast) => toast.textContent);'),
    waitToast: (what, predicate) => t.waitFor(`the toast ${what}`, async () => {
      const toasts = await session.execute('return [...document.querySelectorAll("[data-sonner-toast]")].map((toast) => toast.textContent);');
      return toasts.find(predicate) ?? null;
    }),
  };
}
