// The queues tab of a virtual host with 3,000 queues on the test node, in the real app:
// - load time: from opening the tab to the table holding the page's 500 rows with its first rows
//   painted, every round cold (the profile reconnects between rounds, since the live cache keeps a
//   closed tab's answer), against the bare GET of the same page (the same 19 columns, sort and
//   page_size 500) on a kept-alive connection, in alternating rounds; goal 1.8 or better. The broker
//   keeps a queue listing for a moment after computing it (a second GET within about a second takes half
//   the time of a first), and the app's own connect asks for one too, so either side could find it warm
//   or cold by chance: one untimed GET of the page just before each timed side warms it for both;
// - memory: the PSS of the app's processes (WebKit's included) with three queues tabs of those 3,000
//   queues, one per profile, shown side by side in three panes, beside the same sum for the shell
//   around a near-empty page (the velmora-silent-page test build).
// Run it through run.sh, which builds the app, finds or starts a node and gives it a desktop session.
//
//   node bench/queues/bench.mjs --build-dir DIR [--rounds N]
import http from 'node:http';
import { readFile, readdir } from 'node:fs/promises';

import { Management, profileInput, requireBroker, saveProfile, uniqueName } from '../../tests/e2e/support/explorer.mjs';
import { automation, pageDriver } from '../../tests/e2e/support/brokerViews.mjs';
import { alternate, machineLine, median, ms, parseArguments, runBench, timedGet } from '../ui_rounds.mjs';

const queueCount = 3000;
const goal = 1.8;
const columns =
  'name,vhost,type,state,durable,auto_delete,exclusive,messages,messages_ready,messages_unacknowledged,consumers,message_stats.publish_details.rate,message_stats.deliver_get_details.rate,message_stats.ack_details.rate,policy,arguments,memory,node,leader';

// Opens the queues tab and answers, once the frame showing the table's 500 rows has been painted,
// the time since the tab was asked for and how many rows the document holds.
const openTabScript = `
  const [connectionId, vhost] = arguments;
  const done = arguments[arguments.length - 1];
  const loaded = () => {
    const grid = document.querySelector('[data-slot=queues-view] [role=grid][aria-label=Queues]');
    return grid && grid.getAttribute('aria-rowcount') === '501' && grid.querySelector('tbody tr[aria-selected]') ? grid : null;
  };
  const started = performance.now();
  const observer = new MutationObserver(() => {
    const grid = loaded();
    if (!grid)
      return;
    observer.disconnect();
    const shown = performance.now() - started;
    // The commit that shows the rows is seen here; a message posted from the next frame's callback
    // is handled once that frame has been painted.
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done({
        ms: performance.now() - started,
        shown,
        rows: grid.querySelectorAll('tbody tr[aria-selected]').length,
        elements: document.querySelectorAll('*').length,
      });
      channel.port2.postMessage(0);
    });
  });
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['aria-rowcount'] });
  window.__velmoraAutomation__.openTab(connectionId, { kind: 'queues', vhost });`;

// Opens the connection's actions menu in the Explorer and chooses Disconnect.
const disconnectScript = `
  const [name] = arguments;
  const button = document.querySelector('button[aria-label="Actions for ' + name + '"]');
  if (!button)
    return false;
  button.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, pointerType: 'mouse' }));
  const item = [...document.querySelectorAll('[data-slot=menu-item]')].find((entry) => entry.textContent === 'Disconnect');
  if (!item)
    return false;
  item.click();
  return true;`;

/** Every process below `root`, the root included. */
async function processTree(root) {
  const parents = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry))
      continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const tree = [root];
  for (let index = 0; index < tree.length; ++index)
    for (const [pid, parent] of parents)
      if (parent === tree[index])
        tree.push(pid);
  return tree;
}

/** The PSS of a process tree in KiB, with each process's name and share. */
async function pssOf(root) {
  const parts = [];
  for (const pid of await processTree(root)) {
    try {
      const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
      const name = (await readFile(`/proc/${pid}/comm`, 'utf8')).trim();
      parts.push({ name, kib: Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0) });
    } catch {
      // Gone meanwhile.
    }
  }
  return { kib: parts.reduce((sum, part) => sum + part.kib, 0), parts };
}

const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

/** The PSS once it has settled: the largest of five readings a second apart. */
async function settledPss(root) {
  let largest = null;
  for (let reading = 0; reading < 5; ++reading) {
    await sleep(1000);
    const now = await pssOf(root);
    if (!largest || now.kib > largest.kib)
      largest = now;
  }
  return largest;
}

const options = parseArguments(process.argv.slice(2));
await runBench('queues-bench', options, async (t) => {
  const peer = requireBroker(t);
  if (!peer)
    throw new Error('the benchmark needs the test node: VELMORA_TEST_PEERS');
  const api = new Management(peer);
  const vhost = await api.vhost(t, uniqueName('bench-queues'));
  t.note(`making ${queueCount.toLocaleString('en-US')} queues in ${vhost}`);
  await api.queues(vhost, 'q', queueCount, { parallel: 24 });

  // The reference for memory first, alone on the display: the shell around a near-empty page.
  const silent = await t.launch({ binary: t.bin.silentPage });
  await t.waitVisible(silent, { timeoutMs: 60_000 });
  const bare = await settledPss(silent.pid);
  await silent.stop();

  const { app, session, windowId } = await t.openApp();
  await session.setTimeouts({ script: 120_000 });
  const ui = pageDriver(t, session, windowId);
  const names = ['bench-a', 'bench-b', 'bench-c'].map(uniqueName);
  const ids = [];
  for (const name of names)
    ids.push((await saveProfile(t, session, profileInput(peer, { name }))).id);
  const [first] = ids;

  const connect = async (id) => {
    const connected = await automation(session, 'connectProfile', id);
    if (connected !== true)
      throw new Error(`connecting: ${connected}`);
  };
  const closeTab = async () => {
    await session.execute('document.activeElement?.blur();');
    const count = () => session.execute('return document.querySelectorAll("[data-slot=tab]").length;');
    const before = await count();
    await ui.keys('key', '--clearmodifiers', 'ctrl+w');
    await t.waitFor('the tab to close', async () => (await count()) === before - 1);
  };
  await connect(first);
  // The app itself, connected, before any broker view is open: what the views add comes on top.
  const idle = await settledPss(app.pid);

  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const url = `${api.base}/queues/${encodeURIComponent(vhost)}?page=1&page_size=500&columns=${encodeURIComponent(columns)}&sort=messages&sort_reverse=true`;
  const get = () => timedGet(agent, url, api.authorization);

  const appRound = async () => {
    await get();
    const result = await session.executeAsync(openTabScript, [first, vhost]);
    // Cold again for the next round: the tab closed and the connection's cache dropped by a reconnect.
    await closeTab();
    await t.waitFor('the disconnect', () => session.execute(disconnectScript, [names[0]]));
    await t.waitFor('the profile disconnected', () => session.execute('return document.querySelector("[data-slot=connection-switcher]")?.textContent !== "1 connected";'));
    await connect(first);
    return result;
  };

  const reference = async () => {
    await get();
    return get();
  };
  const results = await alternate(t, options.rounds, appRound, reference);
  agent.destroy();

  // Memory: the three profiles' queues tabs side by side.
  for (const id of ids.slice(1))
    await connect(id);
  for (const id of ids)
    await session.executeAsync(openTabScript, [id, vhost]);
  await ui.keys('key', '--clearmodifiers', 'ctrl+alt+3');
  for (const pane of [0, 1, 2]) {
    const empty = `[data-slot=empty-pane][data-pane="${pane}"]`;
    if (await ui.exists(empty))
      await ui.click('Queues', empty);
  }
  const shownViews = await t.waitFor('three queue lists shown', async () => {
    const count = await session.execute(`return [...document.querySelectorAll('[data-slot=queues-view] [role=grid][aria-rowcount="501"]')]
      .filter((grid) => getComputedStyle(grid).visibility === 'visible').length;`);
    return count === 3 ? count : null;
  }, { timeoutMs: 60_000 });
  await t.screenshot(session, 'three-panes');
  const full = await settledPss(app.pid);

  const appMedian = median(results.app.map((r) => r.ms));
  const referenceMedian = median(results.reference.map((r) => r.ms));
  const ratio = appMedian / referenceMedian;
  const last = results.app.at(-1);
  const partsLine = (pss) => pss.parts.filter((part) => part.kib > 0).map((part) => `${part.name} ${mib(part.kib)}`).join(', ');
  console.log([
    '',
    `Queue list benchmark: the queues tab of a vhost with ${queueCount.toLocaleString('en-US')} queues, cold, ${options.rounds} alternating rounds, the broker's listing warmed by an untimed GET before each side`,
    machineLine(),
    '',
    `  app, opening the tab to its 500 rows with the first rows painted: median ${ms(appMedian)} (min ${ms(Math.min(...results.app.map((r) => r.ms)))}, max ${ms(Math.max(...results.app.map((r) => r.ms)))}); rows in the document at ${ms(median(results.app.map((r) => r.shown)))}`,
    `  bare GET of the same page, kept-alive connection: median ${ms(referenceMedian)} (${results.reference[0].bytes.toLocaleString('en-US')} bytes)`,
    `  ratio app / bare GET: ${ratio.toFixed(2)} (goal ${goal} or better: ${ratio <= goal ? 'met' : 'NOT met'})`,
    `  rows in the document: ${last.rows} of the 500 loaded, ${last.elements.toLocaleString('en-US')} elements`,
    '',
    `  memory, PSS of the app's processes with ${shownViews} queues tabs of ${queueCount.toLocaleString('en-US')} queues shown in three panes: ${mib(full.kib)} (${partsLine(full)})`,
    `  memory, PSS of the app connected with no tab open, for comparison: ${mib(idle.kib)} (${partsLine(idle)})`,
    `  memory, PSS of the shell around a near-empty page: ${mib(bare.kib)} (${partsLine(bare)})`,
    `  difference: ${mib(full.kib - bare.kib)}, ratio ${(full.kib / bare.kib).toFixed(2)}`,
  ].join('\n'));
});
