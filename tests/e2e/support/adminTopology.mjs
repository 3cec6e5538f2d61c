// What the policies, federation, shovels and definitions scenarios share on top of the admin helpers:
// a scenario's own vhost, rows found by any cell, the guided list's "Add a setting…", messages published
// through the management API, and the check that a password shows nowhere.
import { readFileSync } from 'node:fs';
import { readdir, readFile, stat } from 'node:fs/promises';
import path from 'node:path';

/** Makes a vhost the admin user may use, removed when the scenario ends. */
export async function scenarioVhost(t, api, peer, name) {
  const encoded = encodeURIComponent(name);
  t.defer(() => api.del(`vhosts/${encoded}`));
  const made = await api.put(`vhosts/${encoded}`, {});
  if (made.status >= 300)
    throw new Error(`creating the vhost ${name}: ${made.status} ${made.text}`);
  await api.put(`permissions/${encoded}/${encodeURIComponent(peer.user)}`, { configure: '.*', write: '.*', read: '.*' });
  return encoded;
}

// Presses the mouse on the row of a table that has a cell holding exactly the given text.
const pressRowWithScript = `
  const [tableName, text] = arguments;
  const table = document.querySelector('[role=grid][aria-label="' + CSS.escape(tableName) + '"]');
  const row = table && [...table.querySelectorAll('tbody tr[data-index]')].find((tr) => [...tr.querySelectorAll('td')].some((cell) => cell.textContent.trim() === text));
  if (!row)
    return false;
  row.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  return true;`;

export function pressRowWith(t, session, table, text) {
  return t.waitFor(`the row of ${text} in ${table}`, () => session.execute(pressRowWithScript, [table, text]));
}

/** The options a select offers, opened with Enter and closed again with Escape. */
export async function selectOptions(t, session, page, name, where) {
  await page.focus(name, where);
  await page.keys('key', '--clearmodifiers', 'Return');
  const options = await t.waitFor(`the options of "${name}"`, () => session.execute(`
    const options = [...document.querySelectorAll('[role=listbox] [role=option]')].map((element) => element.textContent.trim());
    return options.length ? options : null;`));
  await page.keys('key', '--clearmodifiers', 'Escape');
  await t.waitFor('the options to close', () => session.execute('return document.querySelector("[role=listbox]") === null;'));
  return options;
}

/** Adds a known setting to the policy dialog's guided list: "Add a setting…", the key, Enter. */
export async function addSetting(t, session, page, key) {
  await page.focus('Add a setting', '[role=dialog]');
  await page.keys('key', '--clearmodifiers', 'Return');
  await t.waitFor(`"${key}" highlighted among the settings`, async () => {
    const { options, highlighted } = await session.execute(`
      const options = [...document.querySelectorAll('[role=listbox] [role=option]')].map((element) => element.textContent.trim());
      const highlighted = document.querySelector('[role=option][data-highlighted]')?.textContent.trim() ?? null;
      return { options, highlighted };`);
    if (!options.includes(key))
      return false;
    if (highlighted === key)
      return true;
    const step = highlighted !== null && options.indexOf(highlighted) > options.indexOf(key) ? 'Up' : 'Down';
    await page.keys('key', '--clearmodifiers', step);
    return false;
  });
  await page.keys('key', '--clearmodifiers', 'Return');
  // Closing gives the focus back to the select; a field focused before that would lose it again.
  await t.waitFor(`the row of ${key}, the list closed`, () => session.execute(`
    return document.querySelector('[role=listbox]') === null
      && document.activeElement?.getAttribute('aria-label') === 'Add a setting'
      && document.querySelector('[role=dialog] [aria-label="' + CSS.escape(arguments[0]) + '"]') !== null;`, [key]));
}

/** Publishes `count` messages to a queue through the default exchange of the management API. */
export async function publishToQueue(api, vhost, queue, count) {
  for (let i = 0; i < count; ++i) {
    const answer = await api.request('POST', `exchanges/${encodeURIComponent(vhost)}/amq.default/publish`, {
      properties: {}, routing_key: queue, payload: `message ${i}`, payload_encoding: 'string',
    });
    if (!answer.json?.routed)
      throw new Error(`message ${i} to ${queue} was not routed: ${answer.text}`);
  }
}

/** Files under a folder, recursively. */
async function filesUnder(folder) {
  const found = [];
  let entries = [];
  try {
    entries = await readdir(folder, { withFileTypes: true });
  } catch {
    return found;
  }
  for (const entry of entries) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory())
      found.push(...await filesUnder(full));
    else if (entry.isFile() && (await stat(full)).size < 64 * 1024 * 1024)
      found.push(full);
  }
  return found;
}

/** Fails when the secret appears in the page, the log or any file of the app's data folder. */
export async function assertSecretNowhere(t, session, secret) {
  const page = await session.execute('return document.documentElement.outerHTML;');
  if (page.includes(secret))
    throw new Error('a URI password is in the page');
  for (const file of [...await filesUnder(t.logDir), ...await filesUnder(t.dataDir)]) {
    if ((await readFile(file)).includes(secret))
      throw new Error(`a URI password is in ${path.relative(t.root, file)}`);
  }
}

/** The broker's AMQP port, from the test peers' env file. */
export function brokerAmqpPort() {
  const line = readFileSync(process.env.VELMORA_TEST_PEERS, 'utf8').split('\n').find((entry) => entry.startsWith('VELMORA_BROKER_AMQP_PORT='));
  return Number(line.split('=')[1]);
}

/** A user of the scenario's own with a password and full access to the given vhosts, removed at the end. */
export async function scenarioUser(t, api, name, password, vhosts) {
  t.defer(() => api.del(`users/${encodeURIComponent(name)}`));
  await api.put(`users/${encodeURIComponent(name)}`, { password, tags: '' });
  for (const vhost of vhosts)
    await api.put(`permissions/${encodeURIComponent(vhost)}/${encodeURIComponent(name)}`, { configure: '.*', write: '.*', read: '.*' });
}
