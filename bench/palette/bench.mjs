// Searching three clusters from the quick-open palette: three profiles on the test node, each logged in
// as a user with the management tag allowed one virtual host of 1,000 queues (so its lists show only
// that vhost). A round opens the palette and enters a query matching every queue; it is timed from the
// search starting, when the first of its requests leaves the page after the 180 ms pause, to the result
// rows painted. The reference sends the same nine requests (three per profile, with each profile's user)
// at once on kept-alive connections, in alternating rounds. Prints both medians and their ratio (goal:
// 1.3 or better).
// Run it through run.sh, which builds the app, finds or starts a node and gives it a desktop session.
//
//   node bench/palette/bench.mjs --build-dir DIR [--rounds N]
import http from 'node:http';

import {
  Management,
  clickButton,
  clickButtonStarting,
  profileInput,
  requireBroker,
  saveProfile,
  uniqueName,
  waitConnected,
  waitTree,
} from '../../tests/e2e/support/explorer.mjs';
import { alternate, machineLine, median, ms, parseArguments, runBench, timedGet } from '../ui_rounds.mjs';

const profileCount = 3;
const queuesPerVhost = 1000;
const query = 'orders-';
const goal = 1.3;

// Keeps the time each management request leaves the page for the bridge.
const watchRequestsScript = `
  if (window.__benchRequests__)
    return true;
  window.__benchRequests__ = [];
  const original = window.fetch;
  window.fetch = function (input, init) {
    if (String(input).includes('/__ipc/mgmt'))
      window.__benchRequests__.push({ path: JSON.parse(init.body).path, sent: performance.now() });
    return original.call(this, input, init);
  };
  return true;`;

// Opens the palette with Ctrl K, enters the query as typing would, and answers once the found queues
// are painted: the times from the query entered and from the search's first request, and what shows.
const searchScript = `
  const [query, expected, done] = arguments;
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', ctrlKey: true, bubbles: true, cancelable: true }));
  const queueItems = () => {
    const group = [...document.querySelectorAll('[data-slot=quick-open] [cmdk-group]')]
      .find((element) => element.querySelector('[cmdk-group-heading]')?.textContent === 'Queues');
    return group ? group.querySelectorAll('[cmdk-item]').length : 0;
  };
  const waitInput = () => {
    const input = document.querySelector('[data-slot=quick-open] input');
    if (!input)
      return requestAnimationFrame(waitInput);
    const typed = performance.now();
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setValue.call(input, query);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    const observer = new MutationObserver(() => {
      if (queueItems() < expected || document.querySelector('[data-slot=quick-open] [cmdk-loading]'))
        return;
      observer.disconnect();
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const painted = performance.now();
          const first = window.__benchRequests__.find((entry) => entry.sent >= typed && entry.path.startsWith('queues?'));
          done({
            ms: first ? painted - first.sent : null,
            pause: first ? first.sent - typed : null,
            requests: window.__benchRequests__.filter((entry) => entry.sent >= typed).length,
            items: document.querySelectorAll('[data-slot=quick-open] [cmdk-item]').length,
            queueItems: queueItems(),
          });
        };
        channel.port2.postMessage(0);
      });
    });
    observer.observe(document.querySelector('[data-slot=quick-open]'), { childList: true, subtree: true, characterData: true, attributes: true });
  };
  requestAnimationFrame(waitInput);`;

const closeScript = `
  const input = document.querySelector('[data-slot=quick-open] input');
  if (input)
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));
  return document.querySelector('[data-slot=quick-open]') === null;`;

const options = parseArguments(process.argv.slice(2));
await runBench('palette-bench', options, async (t) => {
  const peer = requireBroker(t);
  if (!peer)
    throw new Error('the benchmark needs the test node: VELMORA_TEST_PEERS');
  const admin = new Management(peer);
  const token = uniqueName('bench-palette');
  const clusters = [];
  for (let index = 1; index <= profileCount; ++index) {
    const vhost = await admin.vhost(t, `${token}-${index}`);
    const password = uniqueName('pw');
    const user = await admin.user(t, `${token}-u${index}`, password, { tags: 'management', vhost });
    t.note(`making ${queuesPerVhost.toLocaleString('en-US')} queues in ${vhost}`);
    await admin.queues(vhost, 'orders', queuesPerVhost, { parallel: 24 });
    clusters.push({ vhost, user, password, name: `${token}-p${index}` });
  }

  const { session } = await t.openApp();
  await session.setTimeouts({ script: 120_000 });
  await session.execute(watchRequestsScript);
  for (const cluster of clusters)
    await saveProfile(t, session, profileInput(peer, { name: cluster.name, user: cluster.user, password: cluster.password }));
  await clickButton(t, session, 'Refresh', '[data-slot=explorer]');
  await waitTree(t, session, 'the profiles', (rows) => clusters.every((cluster) => rows.some((row) => row.label === cluster.name)));
  await clickButtonStarting(t, session, `Connect all (${profileCount} not connected)`);
  for (const cluster of clusters)
    await waitConnected(t, session, cluster.name);

  // The palette shows at most 40 items of a group.
  const expected = 40;
  const app = async () => {
    const result = await session.executeAsync(searchScript, [query, expected]);
    await t.waitFor('the palette to close', () => session.execute(closeScript));
    if (result.ms === null)
      throw new Error('no search request was seen');
    return result;
  };

  const paging = `page=1&page_size=100&name=${encodeURIComponent(query)}&use_regex=false`;
  const paths = [`queues?columns=name%2Cvhost%2Cmessages%2Ctype&${paging}`, `exchanges?columns=name%2Cvhost%2Ctype&${paging}`, 'vhosts?columns=name'];
  const callers = clusters.map((cluster) => ({
    agent: new http.Agent({ keepAlive: true }),
    authorization: new Management(peer, { user: cluster.user, password: cluster.password }).authorization,
  }));
  const reference = async () => {
    const started = performance.now();
    const answers = await Promise.all(callers.flatMap((caller) => paths.map((path) => timedGet(caller.agent, `${admin.base}/${path}`, caller.authorization))));
    return { ms: performance.now() - started, bytes: answers.reduce((sum, answer) => sum + answer.bytes, 0) };
  };

  const results = await alternate(t, options.rounds, app, reference);
  for (const caller of callers)
    caller.agent.destroy();
  const appMedian = median(results.app.map((r) => r.ms));
  const referenceMedian = median(results.reference.map((r) => r.ms));
  const last = results.app.at(-1);
  const ratio = appMedian / referenceMedian;
  console.log([
    '',
    `Palette benchmark: "${query}" searched on ${profileCount} clusters of ${queuesPerVhost.toLocaleString('en-US')} queues each, ${options.rounds} alternating rounds`,
    machineLine(),
    '',
    `  app, the search's first request to the result rows painted: median ${ms(appMedian)} (min ${ms(Math.min(...results.app.map((r) => r.ms)))}, max ${ms(Math.max(...results.app.map((r) => r.ms)))})`,
    `    the query entered to the first request (the 180 ms pause): median ${ms(median(results.app.map((r) => r.pause)))}; requests per search: ${last.requests}`,
    `    shown: ${last.queueItems} queue items of the ${profileCount * 100} found, ${last.items} items in all`,
    `  the same ${profileCount * paths.length} requests at once, kept-alive connections: median ${ms(referenceMedian)} (${results.reference[0].bytes.toLocaleString('en-US')} bytes)`,
    `  ratio app / requests: ${ratio.toFixed(2)} (goal ${goal} or better: ${ratio <= goal ? 'met' : 'NOT met'})`,
  ].join('\n'));
});
