// Drives the topology benchmark page in the real app shell (velmora-bench-topology) through
// WebDriver: the view's layout and drawing of 300 exchanges and queues with 1,000 bindings against a
// plain SVG of as many boxes and lines drawn without layout, mounted in alternating rounds. Prints
// both medians to the painted frame and their ratio (goal: 2 or less).
// Run it through run.sh, which builds the app and gives it a desktop session.
//
//   node bench/topology/bench.mjs --build-dir DIR

import { machineLine, median, ms, openBenchPage, parseArguments, runBench } from '../ui_rounds.mjs';

const rounds = 15;

function mount(session, kind) {
  return session.executeAsync(
    'const [kind, done] = arguments; window.__topologyBench__.mount(kind).then(done, (e) => done({ error: String(e) }));', [kind]);
}

const options = parseArguments(process.argv.slice(2), { rounds: null });
await runBench('topology-bench', options, async (t) => {
  const session = await openBenchPage(t, options, 'topology', 300_000);
  const info = await t.waitFor('the benchmark page', () => session.execute(
    'const b = window.__topologyBench__; return b ? { nodes: b.nodes, edges: b.edges, bindings: b.bindings, userAgent: b.userAgent } : null;'));
  const results = { view: [], plain: [] };
  // One untimed mount of each warms the engine up; then the two alternate, so load hits both alike.
  for (const kind of ['view', 'plain'])
    await mount(session, kind);
  for (let round = 0; round < rounds; ++round) {
    for (const kind of round % 2 ? ['plain', 'view'] : ['view', 'plain']) {
      const result = await mount(session, kind);
      if (result.error)
        throw new Error(`${kind}: ${result.error}`);
      results[kind].push(result);
    }
  }
  await mount(session, 'view');
  await t.screenshot(session, 'view');
  const layoutMs = await session.executeAsync('const done = arguments[0]; window.__topologyBench__.layoutOnly(9).then(done);');
  const view = median(results.view.map((r) => r.frameMs));
  const plain = median(results.plain.map((r) => r.frameMs));
  const lines = [
    `Topology benchmark: ${info.nodes} nodes and ${info.edges} edges from ${info.bindings} bindings, in the app's web view (${info.userAgent})`,
    machineLine(),
    `${rounds} alternating rounds after a warm-up, median to the painted frame (layout, render and commit within):`,
    `  view code (layout + drawing)  ${ms(view).padStart(10)}   (${ms(median(results.view.map((r) => r.renderMs)))} layout, render and commit; ${results.view[0].nodes} nodes, ${results.view[0].edges} edges drawn)`,
    `  plain SVG, no layout          ${ms(plain).padStart(10)}   (${ms(median(results.plain.map((r) => r.renderMs)))} render and commit; ${results.plain[0].nodes} boxes, ${results.plain[0].edges} lines drawn)`,
    `  ratio view / plain: ${(view / plain).toFixed(2)} (goal: 2 or less)`,
    `  the layout alone: ${ms(layoutMs)} (median of 9)`,
  ];
  console.log(`\n${lines.join('\n')}`);
});
