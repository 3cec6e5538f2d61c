// Peek in the queue tab: 500 messages of 4 KB in a queue of the benchmark's own on the test node, the
// messages view of its tab in the real app with the count at 500, timed from the click on Get (Peek
// mode) to the frame that shows the result line reading 500 with the table's first rows painted. The
// reference is `get_messages` of the same 500 through the page's bridge alone (the native command and
// its JSON answer, nothing decoded or drawn), in alternating rounds. Prints both medians, the parts of
// a round and their ratio (goal: 1.5 or better).
// Run it through run.sh, which builds the app, finds or starts a node and gives it a desktop session.
//
//   node bench/queue_peek/bench.mjs --build-dir DIR [--rounds N]
import { Management, requireBroker, uniqueName } from '../../tests/e2e/support/explorer.mjs';
import { brokerTools, publishInBroker } from '../../tests/e2e/support/messages.mjs';
import { clickInView, connectProduction, openQueueTab, waitCount, waitQueueView } from '../../tests/e2e/support/queueView.mjs';
import { alternate, machineLine, median, ms, parseArguments, runBench } from '../ui_rounds.mjs';

const messageCount = 500;
const payloadBytes = 4096;
const goal = 1.5;
const queue = 'peek.bench';

// Sets the count field as typing does, and answers what it holds.
const setCountScript = `
  const field = document.querySelector('[data-slot=queue-view] [aria-label=Count]');
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, arguments[0]);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return field.value;`;

// Clicks Get and answers, after the frame that shows the result line's count of 500 and the first rows
// has been painted, the time since the click and when each part showed.
const peekScript = `
  const done = arguments[arguments.length - 1];
  const view = document.querySelector('[data-slot=queue-view]');
  const bar = view.querySelector('[data-slot=messages-bar]');
  const button = [...bar.querySelectorAll('button')].find((element) => element.textContent === 'Get');
  if (!button || button.disabled)
    return done({ error: 'no Get button to press' });
  let busySince = null;
  const started = performance.now();
  const observer = new MutationObserver(() => {
    const labels = [...bar.querySelectorAll('button')].map((element) => element.textContent);
    if (labels.includes('Reading…')) {
      busySince ??= performance.now() - started;
      return;
    }
    if (busySince === null)
      return;
    const count = view.querySelector('[data-slot=result-line] b')?.textContent;
    const rows = view.querySelectorAll('[role=grid][aria-label=Messages] tbody tr[data-index]').length;
    if (count !== '500' || rows === 0)
      return;
    observer.disconnect();
    const shown = performance.now() - started;
    // The frame that paints the change comes next; a message posted from its callback is handled once
    // it has been painted.
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done({ ms: performance.now() - started, busySince, shown, rows });
      channel.port2.postMessage(0);
    });
  });
  observer.observe(view, { childList: true, subtree: true, characterData: true });
  button.click();`;

// get_messages through the page's bridge alone, timed to its parsed answer.
const referenceScript = `
  const [sessionId, vhost, queue, count] = arguments;
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  window.__velmora__.invoke('get_messages', { sessionId, vhost, queue, count, requeue: true, truncate: null }).then(
    (records) => done({ ms: performance.now() - started, count: records.length }),
    (error) => done({ error: String(error) }));`;

const options = parseArguments(process.argv.slice(2));
await runBench('queue-peek-bench', options, async (t) => {
  const peer = requireBroker(t);
  if (!peer)
    throw new Error('the benchmark needs the test node: VELMORA_TEST_PEERS');
  const tools = brokerTools();
  const api = new Management(peer);
  const vhost = await api.vhost(t, uniqueName('bench-peek'));
  await api.queue(vhost, queue);
  await publishInBroker(tools, vhost, '', queue, messageCount, 'x'.repeat(payloadBytes));
  await waitCount(t, tools, vhost, queue, messageCount);

  const { session } = await t.openApp();
  await session.setTimeouts({ script: 120_000 });
  const connection = uniqueName('bench');
  const id = await connectProduction(t, session, peer, tools, connection);
  await openQueueTab(t, session, { connection, vhost, queue });
  await clickInView(t, session, 'Messages', '[role=group][aria-label=View]');
  await waitQueueView(t, session, 'the messages view', (view) => view.view === 'messages' && view.mode === 'Peek');
  const count = await session.execute(setCountScript, [String(messageCount)]);
  if (count !== String(messageCount))
    throw new Error(`the count field holds ${count}`);

  // A session of the same profile for the reference, as the page's own would answer.
  const opened = await t.invoke(session, 'connect', { id });
  if (!opened.ok)
    throw new Error(`connecting for the reference: ${opened.error}`);
  const { sessionId } = opened.value;

  const app = async () => {
    const result = await session.executeAsync(peekScript);
    if (result.error)
      throw new Error(result.error);
    return result;
  };
  const reference = async () => {
    const result = await session.executeAsync(referenceScript, [sessionId, vhost, queue, messageCount]);
    if (result.error)
      throw new Error(result.error);
    if (result.count !== messageCount)
      throw new Error(`the reference read ${result.count} messages`);
    return result;
  };

  const results = await alternate(t, options.rounds, app, reference);
  const of = (field) => median(results.app.map((r) => r[field]));
  const appMedian = of('ms');
  const referenceMedian = median(results.reference.map((r) => r.ms));
  const ratio = appMedian / referenceMedian;
  console.log([
    '',
    `Queue Peek benchmark: ${messageCount} messages of ${payloadBytes.toLocaleString('en-US')} bytes peeked in the queue tab, ${options.rounds} alternating rounds`,
    machineLine(),
    '',
    `  app, click on Get to the result line reading 500 and the first rows painted: median ${ms(appMedian)} (min ${ms(Math.min(...results.app.map((r) => r.ms)))}, max ${ms(Math.max(...results.app.map((r) => r.ms)))})`,
    `    medians of its parts: "Reading…" shown at ${ms(of('busySince'))}; result and rows in the document at ${ms(of('shown'))}; ${results.app.at(-1).rows} table rows in the document`,
    `  get_messages of the same ${messageCount} through the bridge alone: median ${ms(referenceMedian)} (min ${ms(Math.min(...results.reference.map((r) => r.ms)))}, max ${ms(Math.max(...results.reference.map((r) => r.ms)))})`,
    `  ratio app / bridge alone: ${ratio.toFixed(2)} (goal ${goal} or better: ${ratio <= goal ? 'met' : 'NOT met'})`,
  ].join('\n'));
});
