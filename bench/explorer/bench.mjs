// Opening a long group in the Explorer: a virtual host of 3,000 queues on the test node, its Queues group
// opened with the chevron (which opens no tab) in the real app, timed from the click to "500+" and the
// first windowed rows painted. Every round is cold: the profile is disconnected and connected again
// between rounds, since the live cache keeps a closed group's answer. The reference is the bare GET of
// the same page (same columns, page 1, page_size 500) on a kept-alive connection, in alternating rounds.
// Prints both medians, their ratio (goal: 1.5 or better) and the rows in the document.
// Run it through run.sh, which builds the app, finds or starts a node and gives it a desktop session.
//
//   node bench/explorer/bench.mjs --build-dir DIR [--rounds N]
import http from 'node:http';

import {
  Management,
  clickButton,
  profileInput,
  requireBroker,
  rowAction,
  saveProfile,
  uniqueName,
  waitConnected,
  waitTree,
} from '../../tests/e2e/support/explorer.mjs';
import { alternate, machineLine, median, ms, parseArguments, runBench, timedGet } from '../ui_rounds.mjs';

const queueCount = 3000;
const goal = 1.5;

// Records when each management request leaves the page for the bridge and when its answer's headers
// come back, so the figures can say how much of a round the request took.
const watchRequestsScript = `
  if (window.__benchRequests__)
    return true;
  window.__benchRequests__ = [];
  const original = window.fetch;
  window.fetch = async function (input, init) {
    const url = String(input);
    if (!url.includes('/__ipc/mgmt'))
      return original.call(this, input, init);
    const entry = { path: JSON.parse(init.body).path, sent: performance.now(), answered: null, read: null };
    window.__benchRequests__.push(entry);
    const response = await original.call(this, input, init);
    entry.answered = performance.now();
    const read = response.arrayBuffer.bind(response);
    response.arrayBuffer = async () => {
      const body = await read();
      entry.read = performance.now();
      return body;
    };
    return response;
  };
  return true;`;

// Clicks the Queues group's chevron and answers, after the frame that shows "500+" and the first rows
// has been painted, the time since the click and the rows in the document.
const openGroupScript = `
  const done = arguments[arguments.length - 1];
  const groupRow = () => [...document.querySelectorAll('[data-slot=group-row]')].find((row) => row.querySelector('[id$=-label]')?.textContent === 'Queues');
  const row = groupRow();
  if (!row || row.getAttribute('aria-expanded') !== 'false')
    return done({ error: 'the Queues group is not there, or open' });
  const started = performance.now();
  // A mutation observer sees the commit that shows the rows; the frame that paints them comes next,
  // and a message posted from that frame's callback is handled once it has been painted.
  const observer = new MutationObserver(() => {
    const count = groupRow()?.querySelector('[data-slot=group-count]')?.textContent;
    if (count !== '500+' || document.querySelectorAll('[data-slot=queue-row]').length === 0)
      return;
    observer.disconnect();
    const shown = performance.now() - started;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        const request = window.__benchRequests__.find((entry) => entry.sent >= started && entry.path.startsWith('queues/'));
        done({
          ms: performance.now() - started,
          requestSent: request ? request.sent - started : null,
          requestMs: request && request.answered !== null ? request.answered - request.sent : null,
          bodyMs: request && request.read !== null ? request.read - request.answered : null,
          shown,
          queueRows: document.querySelectorAll('[data-slot=queue-row]').length,
          treeRows: document.querySelectorAll('[role=treeitem]').length,
          elements: document.querySelectorAll('*').length,
        });
      };
      channel.port2.postMessage(0);
    });
  });
  observer.observe(document.querySelector('[role=tree]'), { childList: true, subtree: true, characterData: true });
  row.querySelector('[data-slot=tree-chevron]').dispatchEvent(new MouseEvent('click', { bubbles: true }));`;
// The web view's own cost of showing a change: one text node changed, timed to the end of the frame
// that paints it, measured the same way as a round.
const framePaintScript = `
  const done = arguments[arguments.length - 1];
  const probe = document.body.appendChild(document.createElement('div'));
  probe.style.cssText = 'position:fixed;left:0;bottom:0;font-size:1px';
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const started = performance.now();
    probe.textContent = String(started);
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        probe.remove();
        done(performance.now() - started);
      };
      channel.port2.postMessage(0);
    });
  }));`;

// Opens the connection's actions menu and chooses Disconnect.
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

const options = parseArguments(process.argv.slice(2));
await runBench('explorer-bench', options, async (t) => {
  const peer = requireBroker(t);
  if (!peer)
    throw new Error('the benchmark needs the test node: VELMORA_TEST_PEERS');
  const api = new Management(peer);
  const vhost = await api.vhost(t, uniqueName('bench-explorer'));
  t.note(`making ${queueCount.toLocaleString('en-US')} queues in ${vhost}`);
  await api.queues(vhost, 'q', queueCount, { parallel: 24 });

  const { session } = await t.openApp();
  await session.setTimeouts({ script: 120_000 });
  await session.execute(watchRequestsScript);
  const name = uniqueName('bench');
  await saveProfile(t, session, profileInput(peer, { name }));
  await clickButton(t, session, 'Refresh', '[data-slot=explorer]');
  await waitTree(t, session, 'the profile', (rows) => rows.some((row) => row.label === name));

  const connectAndOpenVhost = async () => {
    await rowAction(t, session, name, 'dblclick');
    await waitConnected(t, session, name);
    const rows = await waitTree(t, session, 'the vhost row', (rows) => rows.some((row) => row.label === vhost));
    if (rows.find((row) => row.label === vhost)?.expanded !== 'true')
      await rowAction(t, session, vhost, 'click');
    await waitTree(t, session, 'the closed Queues group', (rows) =>
      rows.some((row) => row.slot === 'group-row' && row.label === 'Queues' && row.expanded === 'false'));
  };
  await connectAndOpenVhost();

  const app = async () => {
    const result = await session.executeAsync(openGroupScript);
    if (result.error)
      throw new Error(result.error);
    result.framePaint = await session.executeAsync(framePaintScript);
    // The same opening with the answer still cached: what showing the rows costs without the request.
    await rowAction(t, session, 'Queues', 'click', { after: vhost, part: 'chevron' });
    await waitTree(t, session, 'the Queues group closed', (rows) => rows.some((row) => row.slot === 'group-row' && row.label === 'Queues' && row.expanded === 'false'));
    const warm = await session.executeAsync(openGroupScript);
    if (warm.error)
      throw new Error(warm.error);
    result.warm = warm.ms;
    result.warmShown = warm.shown;
    // Cold again for the next round: the group closed, the connection's cache dropped by a reconnect.
    await rowAction(t, session, 'Queues', 'click', { after: vhost, part: 'chevron' });
    await t.waitFor('the disconnect', () => session.execute(disconnectScript, [name]));
    await waitTree(t, session, 'the profile disconnected', (rows) => rows.some((row) => row.label === name && row.expanded === null));
    await connectAndOpenVhost();
    return result;
  };

  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const url = `${api.base}/queues/${encodeURIComponent(vhost)}?columns=name%2Cmessages%2Cmessages_ready%2Cmessages_unacknowledged%2Cconsumers%2Ctype%2Cstate&page=1&page_size=500`;
  const reference = () => timedGet(agent, url, api.authorization);

  const results = await alternate(t, options.rounds, app, reference);
  agent.destroy();
  const of = (field) => median(results.app.map((r) => r[field]));
  const appMedian = of('ms');
  const referenceMedian = median(results.reference.map((r) => r.ms));
  const last = results.app.at(-1);
  const ratio = appMedian / referenceMedian;
  console.log([
    '',
    `Explorer benchmark: opening the Queues group of a vhost with ${queueCount.toLocaleString('en-US')} queues, cold, ${options.rounds} alternating rounds`,
    machineLine(),
    '',
    `  app, chevron click to "500+" and the first rows painted: median ${ms(appMedian)} (min ${ms(Math.min(...results.app.map((r) => r.ms)))}, max ${ms(Math.max(...results.app.map((r) => r.ms)))})`,
    `    medians of its parts: the request leaves the page at ${ms(of('requestSent'))}; through the bridge and the app's HTTP client ${ms(of('requestMs'))};`,
    `    its body read ${ms(of('bodyMs'))}; rows in the document at ${ms(of('shown'))}`,
    `  the same opening with the answer cached (no request): median ${ms(of('warm'))}, rows in the document at ${ms(of('warmShown'))}`,
    `  the web view painting a one-line change, for comparison: median ${ms(of('framePaint'))}`,
    `  bare GET of the same page, kept-alive connection: median ${ms(referenceMedian)} (${results.reference[0].bytes.toLocaleString('en-US')} bytes)`,
    `  ratio app / bare GET: ${ratio.toFixed(2)} (goal ${goal} or better: ${ratio <= goal ? 'met' : 'NOT met'})`,
    `  rows in the document: ${last.queueRows} queue rows of the 500 loaded, ${last.treeRows} tree rows, ${last.elements.toLocaleString('en-US')} elements`,
  ].join('\n'));
});
