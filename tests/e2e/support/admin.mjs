// What the administration scenarios share: the broker's management API answering with its status (to
// set up and to check what the app did, refusals included), a profile saved and connected in the
// Explorer, admin sections opened from its Admin folder, and the page scripts that read and drive the
// admin views the way a user sees them.
import { profileInput, refreshExplorer, rowAction, saveProfile, waitTree } from './explorer.mjs';

export { requireBroker as requirePeer, uniqueName } from './explorer.mjs';

/** The broker's management API, as the admin user or as the given one. */
export function managementApi(peer) {
  const base = `http://${peer.host}:${peer.httpPort}/api`;
  const request = async (method, path, body, credentials = { user: peer.user, password: peer.password }) => {
    const response = await fetch(`${base}/${path}`, {
      method,
      headers: {
        authorization: `Basic ${Buffer.from(`${credentials.user}:${credentials.password}`).toString('base64')}`,
        ...(body === undefined ? {} : { 'content-type': 'application/json' }),
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    let json = null;
    try {
      json = text ? JSON.parse(text) : null;
    } catch {
      // Not every answer is JSON.
    }
    return { status: response.status, json, text };
  };
  return {
    request,
    get: (path, credentials) => request('GET', path, undefined, credentials),
    put: (path, body = {}) => request('PUT', path, body),
    del: (path) => request('DELETE', path),
  };
}

/**
 * Saves a profile for the run's broker through the page's bridge (the connection form has a scenario of
 * its own), and connects it with a double-click in the Explorer, which then shows its folders. Answers
 * the profile's id.
 */
export async function connectProfile(t, session, peer, { name, environment = 'development', readOnly = false }) {
  const saved = await saveProfile(t, session, profileInput(peer, { name, environment, readOnly }));
  await refreshExplorer(t, session);
  await rowAction(t, session, name, 'dblclick');
  await waitTree(t, session, `${name} connected and open`, (rows) =>
    rows.some((row) => row.label === name && row.expanded === 'true') && rows.some((row) => row.label === 'Admin'));
  return saved.id;
}

/** Opens an admin section from the connection's Admin folder in the Explorer, opening the folder first. */
export async function openAdmin(t, session, connection, section) {
  const rows = await waitTree(t, session, `the Admin folder of ${connection}`, (rows) => rows.some((row) => row.label === 'Admin'));
  const folder = rows.slice(rows.findIndex((row) => row.label === connection)).find((row) => row.label === 'Admin');
  if (folder.expanded !== 'true') {
    await rowAction(t, session, 'Admin', 'click', { after: connection });
    await waitTree(t, session, 'the Admin folder open', (rows) => rows.some((row) => row.label === section));
  }
  await rowAction(t, session, section, 'click', { after: connection });
  await t.waitFor(`the ${section} tab`, () => session.execute(
    'return document.querySelector("[role=tab][aria-selected=true]")?.getAttribute("title")?.startsWith("Admin · " + arguments[0]) ?? false;', [section]));
}

// Clicks the button (or tab, switch, checkbox) of the given accessible name inside the scope; false
// while there is none or it is disabled.
export const clickScript = `
  const [name, where] = arguments;
  const scope = where ? document.querySelector(where) : document;
  if (!scope)
    return false;
  const label = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
  const candidates = [...scope.querySelectorAll('button, [role=tab], [role=checkbox], [role=switch]')];
  const target = candidates.find((element) => label(element) === name) ?? candidates.find((element) => label(element).startsWith(name));
  if (!target || target.disabled)
    return false;
  target.click();
  return true;`;

// Focuses the field with the given accessible name (its aria-label or its label's text) inside the scope.
export const focusScript = `
  const [name, where] = arguments;
  const scope = where ? document.querySelector(where) : document;
  if (!scope)
    return false;
  const byLabel = [...scope.querySelectorAll('label')].find((label) => label.textContent.trim() === name && label.htmlFor);
  const field = scope.querySelector('[aria-label="' + CSS.escape(name) + '"]') ?? (byLabel ? document.getElementById(byLabel.htmlFor) : null);
  if (!field || field.disabled)
    return false;
  // Done only once the field has kept the focus since the last look: a menu or dialog that just closed or
  // opened may still hand the focus elsewhere, and keys typed then would go there.
  if (document.activeElement === field)
    return true;
  field.focus();
  return false;`;

// The rows of a table by its accessible name: each row's cell texts.
export const tableScript = `
  const table = document.querySelector('[role=grid][aria-label="' + CSS.escape(arguments[0]) + '"]');
  if (!table)
    return null;
  return [...table.querySelectorAll('tbody tr[data-index]')].map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()));`;

// Presses the mouse on the row whose first data cell is the given text, as a click on it does.
export const pressRowScript = `
  const [tableName, rowName, ctrl] = arguments;
  const table = document.querySelector('[role=grid][aria-label="' + CSS.escape(tableName) + '"]');
  const row = table && [...table.querySelectorAll('tbody tr[data-index]')].find((tr) => tr.querySelectorAll('td')[1]?.textContent.trim() === rowName);
  if (!row)
    return false;
  row.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, ctrlKey: Boolean(ctrl) }));
  return true;`;

// The open dialog as the user sees it, or null.
export const dialogScript = `
  const dialog = document.querySelector('[role=dialog]');
  if (!dialog)
    return null;
  return {
    title: dialog.querySelector('[data-slot=dialog-title]')?.textContent ?? null,
    text: dialog.textContent,
    buttons: Object.fromEntries([...dialog.querySelectorAll('button')].map((b) => [(b.getAttribute('aria-label') ?? b.textContent).trim(), !b.disabled])),
    alert: dialog.querySelector('[role=alert]')?.textContent ?? null,
  };`;

/**
 * The page helpers of one session: clicks and focus through scripts, keys through xdotool on the
 * scenario's own display, and waits on what the user would see.
 */
export function pageDriver(t, session, windowId) {
  const keys = (...args) => t.xdotool('windowfocus', '--sync', windowId, ...args);
  const driver = {
    keys,
    click: (name, where) => t.waitFor(`the button "${name}"`, () => session.execute(clickScript, [name, where])),
    focus: (name, where) => t.waitFor(`the field "${name}"`, () => session.execute(focusScript, [name, where])),
    /** Types into the field (its old text replaced) and waits until it holds the text. */
    async type(name, text, where) {
      await driver.focus(name, where);
      await keys('key', '--clearmodifiers', 'ctrl+a');
      await keys('type', '--delay', '15', text);
      await t.waitFor(`the field "${name}" to hold what was typed`, () => session.execute(
        'return document.activeElement?.value === arguments[0];', [text]));
    },
    /** Chooses an option of a select by its text: opened with Enter, reached with the arrow keys, taken with Enter. */
    async choose(name, option, where) {
      await driver.focus(name, where);
      await keys('key', '--clearmodifiers', 'Return');
      const found = t.waitFor(`"${option}" among the options of "${name}"`, async () => {
        const { options, highlighted } = await session.execute(`
          const options = [...document.querySelectorAll('[role=listbox] [role=option]')].map((element) => element.textContent.trim());
          const highlighted = document.querySelector('[role=option][data-highlighted]')?.textContent.trim() ?? null;
          return { options, highlighted };`);
        if (!options.includes(option))
          return false;
        if (highlighted === option)
          return true;
        const step = highlighted !== null && options.indexOf(highlighted) > options.indexOf(option) ? 'Up' : 'Down';
        await keys('key', '--clearmodifiers', step);
        return false;
      });
      await found.catch(async (error) => {
        t.note(`options seen: ${JSON.stringify(await session.execute('return [...document.querySelectorAll("[role=listbox]")].map((list) => list.textContent);'))}`);
        await t.screenshot(session, 'failed-choice');
        throw error;
      });
      await keys('key', '--clearmodifiers', 'Return');
      // Closing gives the focus back to the select; a field focused before that would lose it again.
      await t.waitFor(`"${name}" to show ${option}`, () => session.execute(`
        const field = document.activeElement;
        const label = field?.getAttribute('aria-label') ?? document.querySelector('label[for="' + CSS.escape(field?.id ?? '') + '"]')?.textContent.trim();
        return document.querySelector('[role=listbox]') === null && label === arguments[0] && field.textContent.trim() === arguments[1];`, [name, option]));
    },
    table: (name) => session.execute(tableScript, [name]),
    waitRows: (name, predicate, what) => t.waitFor(what ?? `the table ${name}`, async () => {
      const rows = await driver.table(name);
      return rows && predicate(rows) ? rows : null;
    }, { timeoutMs: 30_000 }),
    pressRow: (table, row, ctrl = false) => t.waitFor(`the row ${row}`, () => session.execute(pressRowScript, [table, row, ctrl])),
    dialog: () => session.execute(dialogScript),
    waitDialog: (what, predicate) => t.waitFor(what, async () => {
      const seen = await driver.dialog();
      return seen && predicate(seen) ? seen : null;
    }),
    dialogClosed: () => t.waitFor('the dialog to close', async () => (await driver.dialog()) === null),
    /** Waits until the inspector with this label shows exactly this object. */
    waitInspector: (label, title) => t.waitFor(`${title} in the ${label} inspector`, () => session.execute(
      'return document.querySelector(\'[aria-label="\' + CSS.escape(arguments[0]) + \'"] header > div > div\')?.textContent === arguments[1];', [label, title])),
    text: (selector) => session.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]),
    waitText: (what, selector, predicate) => t.waitFor(what, async () => {
      const text = await driver.text(selector);
      return text !== null && predicate(text) ? text : null;
    }),
  };
  return driver;
}
