// What the scenarios of the cluster views share: tab views opened on a profile, the rows of their
// tables, rows clicked and right-clicked with the real pointer, menus, and the broker's own lists.
import { randomBytes } from 'node:crypto';

import { automation } from './brokerViews.mjs';

/** A name of this scenario alone. */
export const uniqueName = (prefix) => `${prefix}-${randomBytes(3).toString('hex')}`;

/** Opens a tab of a connection, as the Explorer or a link would, and waits for its view. */
export async function openView(t, session, connectionId, spec, slot) {
  const opened = await automation(session, 'openTab', connectionId, spec);
  if (opened !== true)
    throw new Error(`opening ${JSON.stringify(spec)}: ${opened}`);
  await t.waitFor(`the ${slot} view`, () => session.execute('return document.querySelector(arguments[0]) !== null;', [`[data-slot=${slot}]`]), { timeoutMs: 60_000 });
}

// The rows of a table by its accessible name: the text of each cell.
const rowsScript = `
  const grid = document.querySelector('[role=grid][aria-label="' + arguments[0] + '"]');
  if (!grid)
    return null;
  return [...grid.querySelectorAll('tbody tr[aria-selected]')].map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent));`;

/** The rows of the table named `label`, as lists of cell texts; null while there is no such table. */
export function tableRows(session, label) {
  return session.execute(rowsScript, [label]);
}

/** Waits until the table's rows satisfy the predicate; answers them. */
export function waitRows(t, session, label, what, predicate, options = {}) {
  return t.waitFor(what, async () => {
    const rows = await tableRows(session, label);
    return rows !== null && predicate(rows) ? rows : null;
  }, { timeoutMs: 60_000, intervalMs: 250, ...options });
}

// The centre of the first row of a table holding a cell with exactly this text, scrolled into view.
const rowCentreScript = `
  const [label, text] = arguments;
  const grid = document.querySelector('[role=grid][aria-label="' + label + '"]');
  const row = grid && [...grid.querySelectorAll('tbody tr[aria-selected]')].find((entry) =>
    [...entry.querySelectorAll('td')].some((cell) => cell.textContent === text));
  if (!row)
    return null;
  row.scrollIntoView({ block: 'nearest' });
  const cell = row.querySelectorAll('td')[1] ?? row;
  const box = cell.getBoundingClientRect();
  return [Math.round(box.left + Math.min(box.width / 2, 40)), Math.round(box.top + box.height / 2)];`;

/**
 * Presses on the row holding `text` with the real pointer: `button` 1 or 3, `modifiers` held
 * meanwhile (such as 'ctrl' or 'shift'), `double` for a double-click.
 */
export async function pressRow(t, session, windowId, label, text, { button = 1, modifiers = [], double = false } = {}) {
  const point = await t.waitFor(`the row "${text}" in ${label}`, () => session.execute(rowCentreScript, [label, text]));
  const focus = ['windowfocus', '--sync', windowId];
  await t.xdotool(...focus, 'mousemove', '--window', windowId, String(point[0]), String(point[1]));
  for (const key of modifiers)
    await t.xdotool(...focus, 'keydown', key);
  try {
    await t.xdotool(...focus, 'click', ...(double ? ['--repeat', '2', '--delay', '80'] : []), String(button));
  } finally {
    for (const key of modifiers.reverse())
      await t.xdotool(...focus, 'keyup', key);
  }
}

// The open menu's entries: text and whether each is disabled.
const menuScript = `
  const menu = document.querySelector('[data-slot=context-menu-content], [data-slot=dropdown-menu-content]');
  if (!menu)
    return null;
  return [...menu.querySelectorAll('[data-slot=menu-item]')].map((item) => ({ label: item.textContent, disabled: item.hasAttribute('data-disabled') }));`;

/** Waits for the open menu; answers its items. */
export function menuItems(t, session) {
  return t.waitFor('the menu', () => session.execute(menuScript));
}

/**
 * Chooses an enabled item of the open menu whose text starts with `label`, and waits until the menu
 * has faded out: a closing menu hands the focus back to where it was opened when it leaves the page,
 * and keys typed before then would land in a dialog field that gets its focus back with its text
 * selected.
 */
export async function chooseMenuItem(t, session, label) {
  await t.waitFor(`the menu item "${label}"`, () => session.execute(`
    const item = [...document.querySelectorAll('[data-slot=menu-item]')].find((entry) => entry.textContent.startsWith(arguments[0]));
    if (!item || item.hasAttribute('data-disabled'))
      return false;
    item.click();
    return true;`, [label]));
  await t.waitFor('the menu to close', () => session.execute(
    'return document.querySelector("[data-slot=context-menu-content], [data-slot=dropdown-menu-content]") === null;'));
}

/** The text of the inspector named `label`, or null. */
export function inspectorText(session, label) {
  return session.execute('return document.querySelector(\'[data-inspector][aria-label="\' + arguments[0] + \'"]\')?.textContent ?? null;', [label]);
}

/**
 * Closes the active tab with Ctrl W, as the user does, so the next view opened is the only one of
 * its kind in the page (views of tabs in the background stay mounted).
 */
export async function closeActiveTab(t, session, windowId) {
  const count = () => session.execute('return document.querySelectorAll("[data-slot=tab]").length;');
  const before = await count();
  // Keys typed into a text field stay the field's own.
  await session.execute('document.activeElement?.blur();');
  await t.xdotool('windowfocus', '--sync', windowId, 'key', '--clearmodifiers', 'ctrl+w');
  await t.waitFor('the tab to close', async () => (await count()) === before - 1);
}

// The centre of a button of the given name inside the first row of a table holding `text`.
const rowButtonScript = `
  const [label, text, name] = arguments;
  const grid = document.querySelector('[role=grid][aria-label="' + label + '"]');
  const row = grid && [...grid.querySelectorAll('tbody tr[aria-selected]')].find((entry) =>
    [...entry.querySelectorAll('td')].some((cell) => cell.textContent === text));
  const button = row && [...row.querySelectorAll('button')].find((entry) => entry.textContent === name);
  if (!button)
    return null;
  button.scrollIntoView({ block: 'nearest' });
  const box = button.getBoundingClientRect();
  return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`;

/** Clicks, with the real pointer, the button `name` in the row of table `label` that holds `text`. */
export async function clickInRow(t, session, windowId, label, text, name) {
  const point = await t.waitFor(`the button ${name} in the row "${text}"`, () => session.execute(rowButtonScript, [label, text, name]));
  await t.xdotool('windowfocus', '--sync', windowId, 'mousemove', '--window', windowId, String(point[0]), String(point[1]), 'click', '1');
}
