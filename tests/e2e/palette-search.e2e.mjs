// The quick-open palette in the real window against the run's broker, with two profiles whose users
// each see a virtual host of their own: "Connect all" from the palette connects both; Ctrl K, a query
// and Enter open a queue tab, whose row the Explorer then reveals; after one user's password changes on
// the broker, the other profile's results still show and the palette names the connection it couldn't
// search instead of saying nothing matches. Screenshots keep the palette with its results and the failure.
import assert from 'node:assert/strict';

import {
  Management,
  clickButton,
  paletteState,
  profileInput,
  requireBroker,
  saveProfile,
  tabTitles,
  uniqueName,
  waitConnected,
  waitTree,
} from './support/explorer.mjs';

export default {
  title: 'Ctrl K finds a queue across two clusters and Enter opens it with its Explorer row revealed; a connection whose password changed is named as failing while the other still answers',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requireBroker(t);
    if (!peer)
      return;
    const api = new Management(peer);
    const token = uniqueName('pexp-pal');
    const vhostA = await api.vhost(t, `${token}-a`);
    const vhostB = await api.vhost(t, `${token}-b`);
    const userA = await api.user(t, `${token}-ua`, 'first-password', { vhost: vhostA });
    const userB = await api.user(t, `${token}-ub`, 'second-password', { vhost: vhostB });
    // Queues before the one searched for keep its row off the top of the list.
    await api.queues(vhostA, 'filler', 40);
    await api.queue(vhostA, `${token}-orders`);
    await api.queue(vhostB, `${token}-orders`);
    await api.queue(vhostB, `${token}-orders.dlq`);

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const keys = (...args) => t.xdotool('windowfocus', '--sync', windowId, ...args);
    const nameA = `${token}-alpha`;
    const nameB = `${token}-beta`;
    await saveProfile(t, session, profileInput(peer, { name: nameA, user: userA, password: 'first-password', environment: 'production' }));
    await saveProfile(t, session, profileInput(peer, { name: nameB, user: userB, password: 'second-password', environment: 'staging' }));
    await clickButton(t, session, 'Refresh', '[data-slot=explorer]');
    await waitTree(t, session, 'both profiles', (rows) => rows.some((row) => row.label === nameA) && rows.some((row) => row.label === nameB));

    const palette = (what, predicate) => t.waitFor(what, async () => {
      const state = await paletteState(session);
      return state && predicate(state) ? state : null;
    }, { timeoutMs: 30_000 });
    const itemsOf = (state, heading) => state.groups.find((group) => group.heading === heading)?.items ?? [];

    // "Connect all" from the palette.
    await keys('key', '--clearmodifiers', 'ctrl+k');
    await palette('the palette, empty', (state) => state.query === '');
    await keys('type', '--delay', '25', 'connect all');
    await palette('the Connect all action first', (state) => state.groups[0]?.items[0]?.value === 'action:connect-all' && state.groups[0].items[0].selected);
    await keys('key', '--clearmodifiers', 'Return');
    await t.waitFor('the palette to close', async () => (await paletteState(session)) === null);
    await waitConnected(t, session, nameA);
    await waitConnected(t, session, nameB);

    // Ctrl K, the query and Enter: the queue found in both clusters opens, and the Explorer reveals its row.
    await keys('key', '--clearmodifiers', 'ctrl+k');
    await palette('the palette, empty again', (state) => state.query === '');
    await keys('type', '--delay', '25', `${token}-orders`);
    const found = await palette('the queues of both clusters', (state) => itemsOf(state, 'Queues').length === 3);
    // Item values are "obj:" + connection id + ":" + kind + ":" + vhost + ":" + name.
    const where = (item) => item.value.split(':').slice(2).join(':');
    assert.deepEqual(itemsOf(found, 'Queues').map(where).sort(), [
      `queue:${vhostA}:${token}-orders`,
      `queue:${vhostB}:${token}-orders`,
      `queue:${vhostB}:${token}-orders.dlq`,
    ]);
    assert.ok(itemsOf(found, 'Queues')[0].selected, 'the first found queue is chosen');
    assert.equal(found.groups[0].heading, 'Queues', 'found queues rank first');
    await t.screenshot(session, 'palette');
    const chosen = itemsOf(found, 'Queues')[0];
    const [, , , chosenVhost, ...chosenName] = chosen.value.split(':');
    await keys('key', '--clearmodifiers', 'Return');
    await t.waitFor('the queue tab', async () => (await tabTitles(session)).some((title) => title === `*${chosenName.join(':')} · vhost ${chosenVhost}`));
    const profileOfChosen = chosenVhost === vhostA ? nameA : nameB;
    const revealed = await waitTree(t, session, 'the queue row revealed and selected', (rows) =>
      rows.some((row) => row.selected && row.label === `${token}-orders` && row.visible));
    const rowIndex = revealed.findIndex((row) => row.selected);
    const owner = revealed.slice(0, rowIndex).reverse().find((row) => row.slot === 'connection-row');
    assert.equal(owner.label, profileOfChosen, 'the revealed row belongs to the chosen connection');
    assert.ok(revealed.some((row) => row.label === chosenVhost && row.expanded === 'true'), 'its vhost is open');

    // A changed password on the broker: the other connection's results still show, and the failure is named.
    await api.put(`users/${encodeURIComponent(userB)}`, { password: 'changed-password', tags: 'management' });
    await keys('key', '--clearmodifiers', 'ctrl+k');
    await palette('the palette, empty once more', (state) => state.query === '');
    await keys('type', '--delay', '25', `${token}-orders`);
    const failed = await palette('the failure line', (state) => state.alerts.length > 0 && !/Searching/.test(state.text));
    assert.equal(failed.alerts.length, 1);
    assert.match(failed.alerts[0], new RegExp(`^Couldn't search ${nameB}: Login failed for user "${userB}"`));
    assert.deepEqual(itemsOf(failed, 'Queues').map((item) => item.text.startsWith(`${token}-orders`) && item.text.includes(nameA)), [true]);
    assert.ok(!/Nothing matches/.test(failed.text), 'a failure is not "nothing matches"');
    await t.screenshot(session, 'palette-failure');
    await keys('key', '--clearmodifiers', 'Escape');
    await t.waitFor('the palette to close', async () => (await paletteState(session)) === null);
  },
};
