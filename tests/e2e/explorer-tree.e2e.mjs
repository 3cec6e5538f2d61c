// The Explorer in the real window against the run's broker: a double-click connects a profile and
// expands it; a virtual host of 600 queues shows "500+" on its Queues group with the note, in rows
// windowed so the document holds far fewer than 500; the search box finds queues; a read-only profile's
// menus offer no write entry while a writable one's do; and a closed environment folder stays closed
// after a restart. Screenshots keep the tree and the search mode.
import assert from 'node:assert/strict';

import {
  Management,
  clickButton,
  closeMenu,
  openMenuEntries,
  profileInput,
  requireBroker,
  rowAction,
  saveProfile,
  scrollTree,
  treeRows,
  uniqueName,
  waitTree,
} from './support/explorer.mjs';

const queueCount = 600;

export default {
  title: 'the Explorer connects on double-click, shows 500+ for a long group, searches, hides write entries on a read-only profile and keeps a closed folder closed across a restart',
  timeoutMs: 300_000,
  async run(t) {
    const peer = requireBroker(t);
    if (!peer)
      return;
    const api = new Management(peer);
    const vhost = await api.vhost(t, uniqueName('pexp-tree'));
    t.note(`making ${queueCount} queues in ${vhost}`);
    await api.queues(vhost, 'q', queueCount);
    await api.queue(vhost, 'orders.dlq');

    await t.ownDisplay();
    let { app, session, windowId } = await t.openApp();
    const keys = (...args) => t.xdotool('windowfocus', '--sync', windowId, ...args);
    const writable = uniqueName('pexp-rw');
    const readOnly = uniqueName('pexp-ro');
    await saveProfile(t, session, profileInput(peer, { name: writable, environment: 'staging' }));
    await saveProfile(t, session, profileInput(peer, { name: readOnly, environment: 'development', readOnly: true }));
    await clickButton(t, session, 'Refresh', '[data-slot=explorer]');
    await waitTree(t, session, 'both profiles in their folders', (rows) =>
      rows.some((row) => row.label === writable) && rows.some((row) => row.label === readOnly));

    // A double-click connects and expands the connection.
    await rowAction(t, session, writable, 'dblclick');
    let rows = await waitTree(t, session, 'the connected profile expanded with its vhost', (rows) =>
      rows.some((row) => row.label === writable && row.expanded === 'true') && rows.some((row) => row.label === vhost));
    assert.deepEqual(rows.slice(0, 3).map((row) => [row.label, row.level]), [['All clusters', 1], ['Staging', 1], [writable, 2]]);
    assert.ok(rows.some((row) => row.label === 'Overview' && row.level === 3), 'the connection shows its views');

    // The chevron opens the Queues group without opening a tab; 600 queues read "500+" with the note.
    await rowAction(t, session, vhost, 'click');
    await waitTree(t, session, 'the vhost open', (rows) => rows.some((row) => row.label === 'Queues' && row.slot === 'group-row'));
    await rowAction(t, session, 'Queues', 'click', { after: vhost, part: 'chevron' });
    rows = await waitTree(t, session, '"500+" on the Queues group', (rows) => rows.some((row) => row.label === 'Queues' && row.right === '500+'));
    assert.ok(rows.some((row) => row.note && row.label === `First 500 of ${queueCount + 1}; open the list for all`), 'the note says the list is cut');
    const queueRows = rows.filter((row) => row.slot === 'queue-row');
    assert.ok(queueRows.length > 0 && queueRows.length < 100, `windowed rows in the document: ${queueRows.length}`);
    assert.equal(await session.execute('return document.querySelectorAll("[role=tab]").length;'), 0, 'the chevron opened no tab');
    await rowAction(t, session, 'Streams', 'click', { after: vhost, part: 'chevron' });
    await waitTree(t, session, 'the Streams group saying it looked among the first 500', (rows) =>
      rows.some((row) => row.note && row.label === 'Streams among the first 500 queues; open the list for all'));
    await scrollTree(session, 0);
    await t.screenshot(session, 'explorer-tree');

    // The writable profile's queue menu offers writes.
    await rowAction(t, session, 'q-00001', 'contextmenu');
    const writableMenu = await t.waitFor('the queue menu', () => openMenuEntries(session));
    assert.deepEqual(writableMenu, ['# q-00001', 'Get messages', 'Publish…', 'Move messages…', 'Copy name', '---', 'Purge…', 'Delete queue…']);
    await closeMenu(session);
    await t.waitFor('the menu to close', async () => (await openMenuEntries(session)) === null);

    // The read-only profile's menus offer none: connection, vhost and queue. The writable profile is
    // folded first, so the read-only one's rows are on screen.
    await rowAction(t, session, writable, 'click');
    await waitTree(t, session, 'the writable profile folded', (rows) => rows.some((row) => row.label === writable && row.expanded === 'false'));
    await rowAction(t, session, readOnly, 'dblclick');
    await waitTree(t, session, 'the read-only profile expanded', (rows) => rows.some((row) => row.label === readOnly && row.expanded === 'true'));
    await rowAction(t, session, readOnly, 'contextmenu');
    const connectionMenu = await t.waitFor('the connection menu', () => openMenuEntries(session));
    assert.deepEqual(connectionMenu, [
      `# ${readOnly}`, 'Disconnect', 'Overview', 'Topology', 'RefreshF5', 'Export definitions', '---', '# Admin', 'Users', 'Virtual hosts', 'Policies',
      '---', 'Edit connection…', 'Duplicate…', 'Delete connection…',
    ]);
    await closeMenu(session);
    await t.waitFor('the menu to close', async () => (await openMenuEntries(session)) === null);
    await rowAction(t, session, vhost, 'click', { after: readOnly });
    await rowAction(t, session, vhost, 'contextmenu', { after: readOnly });
    assert.deepEqual(await t.waitFor('the vhost menu', () => openMenuEntries(session)), [`# ${vhost}`, 'Queues', 'Exchanges', 'Topology', '---', 'Copy name']);
    await closeMenu(session);
    await t.waitFor('the menu to close', async () => (await openMenuEntries(session)) === null);
    await rowAction(t, session, 'Queues', 'click', { after: readOnly, part: 'chevron' });
    await waitTree(t, session, 'the read-only profile\'s queues', (rows) => rows.some((row) => row.label === 'orders.dlq'));
    await rowAction(t, session, 'orders.dlq', 'contextmenu', { after: readOnly });
    assert.deepEqual(await t.waitFor('the read-only queue menu', () => openMenuEntries(session)), ['# orders.dlq', 'Get messages', 'Copy name']);
    await closeMenu(session);
    await t.waitFor('the menu to close', async () => (await openMenuEntries(session)) === null);

    // The search box turns the tree into results; brackets and the like are searched for as they stand.
    // The menu just closed hands the focus back to its row as it leaves: type once the box has kept it.
    await t.waitFor('the search box focused', () => session.execute(`
      const box = document.querySelector("[data-slot=explorer] input[type=search]");
      if (document.activeElement === box)
        return true;
      box.focus();
      return false;`));
    await keys('type', '--delay', '25', 'q-0000');
    rows = await waitTree(t, session, 'the search results', (rows) => rows.filter((row) => row.label?.startsWith('q-0000')).length === 18);
    assert.deepEqual(rows.filter((row) => row.level <= 2).map((row) => row.label), ['Staging', writable, 'Development', readOnly]);
    await t.screenshot(session, 'explorer-search');
    await keys('key', '--clearmodifiers', 'ctrl+a', 'type', '--delay', '25', 'q-[(%&"');
    await waitTree(t, session, 'nothing found for a query with pattern characters', (rows) =>
      rows.some((row) => row.note && row.label === 'Nothing matches “q-[(%&"”.'));
    await keys('key', '--clearmodifiers', 'Escape');
    await waitTree(t, session, 'the tree back', (rows) => rows.some((row) => row.label === 'All clusters'));

    // A closed environment folder stays closed after a restart.
    await rowAction(t, session, 'Development', 'click');
    await waitTree(t, session, 'the Development folder closed', (rows) => rows.some((row) => row.label === 'Development' && row.expanded === 'false'));
    await app.stop();
    ({ app, session } = await t.openApp());
    rows = await waitTree(t, session, 'the profiles after the restart', (rows) => rows.some((row) => row.label === writable));
    assert.equal(rows.find((row) => row.label === 'Development').expanded, 'false', 'the closed folder stayed closed');
    assert.equal(rows.find((row) => row.label === 'Staging').expanded, 'true', 'the other folder is open');
    assert.ok(!rows.some((row) => row.label === readOnly), 'the closed folder shows no profile');
    assert.equal(rows.find((row) => row.label === writable).expanded, null, 'connections start closed and not connected');
    assert.ok(await treeRows(session));
  },
};
