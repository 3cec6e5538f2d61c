// The Problems panel and the All clusters tab in the real window against the run's broker. A production
// and a staging profile reach one virtual host (through a monitoring user allowed only that vhost, so
// other scenarios' queues stay out) whose queue holds 1,000 ready messages and no consumer: the panel
// lists the critical "No consumers" of each, production first, and a click opens the queue's tab. The
// All clusters tab shows a row per profile, the tiles, and "Connect" with the error as tooltip for a
// profile whose connect failed. Screenshots keep the panel and the tab.
import assert from 'node:assert/strict';

import {
  Management,
  clickButton,
  clickButtonStarting,
  problemRows,
  profileInput,
  requireBroker,
  rowAction,
  saveProfile,
  tabTitles,
  uniqueName,
  waitConnected,
  waitTree,
} from './support/explorer.mjs';

// The All clusters tab as the user sees it.
const globalScript = `
  const view = document.querySelector('[data-slot=global-view]');
  if (!view)
    return null;
  const table = view.querySelector('table[aria-label=Clusters]');
  return {
    tiles: [...view.querySelectorAll('[data-slot=tile-row] > *')].map((tile) => tile.textContent),
    rows: table ? [...table.querySelectorAll('tbody tr')].map((row) => ({
      slot: row.dataset.slot,
      cells: [...row.querySelectorAll('td, th')].map((cell) => cell.textContent),
      title: row.getAttribute('title'),
      buttons: [...row.querySelectorAll('button')].map((button) => button.textContent),
    })) : [],
    inspector: view.querySelector('[aria-label=Problems][data-inspector]')?.textContent ?? null,
  };`;

export default {
  title: 'the Problems panel lists a backed-up queue critical on production first and opens it; the All clusters tab shows rows, tiles and Connect for a profile that failed to connect',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requireBroker(t);
    if (!peer)
      return;
    const api = new Management(peer);
    const token = uniqueName('pexp-prob');
    const vhost = await api.vhost(t, token);
    const user = await api.user(t, `${token}-mon`, 'watch-password', { tags: 'monitoring', vhost });
    const queue = `${token}-backlog`;
    await api.queue(vhost, queue);
    t.note('publishing 1,000 messages');
    await api.fill(vhost, queue, 1000);
    await api.waitReady(t, vhost, queue, 1000);

    await t.ownDisplay();
    const { session } = await t.openApp();
    const production = `${token}-prod`;
    const staging = `${token}-stage`;
    const broken = `${token}-broken`;
    await saveProfile(t, session, profileInput(peer, { name: staging, user, password: 'watch-password', environment: 'staging' }));
    await saveProfile(t, session, profileInput(peer, { name: production, user, password: 'watch-password', environment: 'production' }));
    await saveProfile(t, session, profileInput(peer, { name: broken, user, password: 'not-the-password', environment: 'development' }));
    await clickButton(t, session, 'Refresh', '[data-slot=explorer]');
    await waitTree(t, session, 'the three profiles', (rows) => [production, staging, broken].every((name) => rows.some((row) => row.label === name)));

    // The toolbar's "Connect all": two connect, the third fails.
    await clickButtonStarting(t, session, 'Connect all (3 not connected)');
    await waitConnected(t, session, production);
    await waitConnected(t, session, staging);
    await waitTree(t, session, 'the failed connect', (rows) => rows.some((row) => row.label === broken && /Auth failed|Failed/.test(row.text)));

    // The Problems panel: critical "No consumers" for both, production first.
    await clickButton(t, session, 'Problems', 'nav[aria-label="Tool windows"]');
    const rows = await t.waitFor('the backlog in the Problems panel', async () => {
      const found = (await problemRows(session, '[data-slot=problems-panel]')) ?? [];
      return found.filter((row) => row.text.includes(queue)).length === 2 ? found : null;
    }, { timeoutMs: 45_000 });
    const mine = rows.filter((row) => row.text.includes(queue));
    assert.deepEqual(mine.map((row) => [row.severity, row.text.startsWith('No consumers'), row.title]), [
      ['crit', true, '1,000 waiting · above 1,000'],
      ['crit', true, '1,000 waiting · above 1,000'],
    ]);
    assert.ok(mine[0].text.includes(production) && mine[1].text.includes(staging), 'production first');
    const footer = await session.execute('return document.querySelector("[data-slot=problems-panel]").textContent;');
    assert.match(footer, /\d+ across 2 clusters\. Critical first, production first\./);
    await t.screenshot(session, 'problems-panel');

    // A click opens the queue's tab.
    await session.execute(`const [queue, cluster] = arguments;
      [...document.querySelectorAll('[data-slot=problems-panel] [data-slot=problem-row]')]
        .find((row) => row.textContent.includes(queue) && row.textContent.includes(cluster)).click();`, [queue, production]);
    await t.waitFor('the queue tab', async () => (await tabTitles(session)).includes(`*${queue} · vhost ${vhost}`));

    // The All clusters tab, from the Explorer's row.
    await clickButton(t, session, 'Explorer', 'nav[aria-label="Tool windows"]');
    await rowAction(t, session, 'All clusters', 'click');
    // The overview's totals lag behind the queue's own figures by a statistics interval or more (the
    // view polls every 10 s), and a monitoring user's totals are the node's: other scenarios' messages
    // count too.
    const view = await t.waitFor('the All clusters tab with both clusters checked and their ready messages', async () => {
      const state = await session.execute(globalScript);
      if (!state)
        return null;
      const cells = (name) => state.rows.find((row) => row.cells[0]?.endsWith(name))?.cells ?? [];
      const ready = (name) => {
        const [, figure, unit] = /^([\d,.]+)([kMB]?)$/.exec(cells(name)[7] ?? '') ?? [];
        return Number(figure?.replace(/,/g, '')) * ({ k: 1e3, M: 1e6, B: 1e9 }[unit] ?? 1);
      };
      const checked = (name) => ['Healthy', 'Degraded'].includes(cells(name)[1]) && ready(name) >= 1000;
      return checked(production) && checked(staging) ? state : null;
    }, { timeoutMs: 60_000 });
    assert.deepEqual(view.rows.filter((row) => row.slot === 'environment-row').map((row) => row.cells[0]), ['Production 1', 'Staging 1', 'Development 1']);
    const brokenRow = view.rows.find((row) => row.cells[0]?.endsWith(broken));
    assert.deepEqual(brokenRow.buttons, ['Connect']);
    assert.match(brokenRow.title, /Login failed|401|password/i);
    assert.match(view.tiles[0], /^Clusters32 connected/);
    assert.match(view.tiles[2], /^Ready[\d,.]+[kMB]?across [\d,]+ queues$/);
    assert.match(view.inspector, /Sorted by severity, production first/);
    await t.screenshot(session, 'all-clusters');
  },
};
