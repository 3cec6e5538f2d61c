// Drives the DataTable benchmark page in the real app shell (velmora-bench-datatable) through
// WebDriver and prints the figures with their ratios to references measured in the same run: a plain
// table rendering all 20,000 rows, an empty scroller as tall (what scrolling costs the web view
// itself), and the 16.7 ms budget of one frame at 60 Hz.
// Run it through run.sh, which builds the app and gives it a desktop session.
//
//   node bench/datatable/bench.mjs --build-dir DIR

import { machineLine, median, openBenchPage, parseArguments, runBench } from '../ui_rounds.mjs';

const frameBudgetMs = 1000 / 60;
const windowedMounts = 7;
const plainMounts = 3;
const wheelStepPx = 120;
const wheelSteps = 400;
const jumps = 200;
const frames = 300;
// Each page call answers within this, whatever the table: the driver gives up on a call after 60 s.
const callBudgetMs = 20_000;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
const ms = (value) => `${value.toFixed(value < 10 ? 2 : 1)} ms`;
const ratio = (value) => (value < 0.1 ? value.toFixed(3) : value.toFixed(2));

/** The same fixed-seed positions every run, spread over the whole table. */
function jumpOffsets(count, maxTop) {
  let state = 7;
  return Array.from({ length: count }, () => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return Math.floor((state / 2 ** 32) * maxTop);
  });
}

async function measureMounts(session, kind, count) {
  const results = [];
  // The first mount warms the engine up and is not counted.
  for (let i = 0; i <= count; ++i) {
    const result = await session.executeAsync(
      'const [kind, done] = arguments; window.__bench__.mount(kind).then(done, (e) => done({ error: String(e) }));', [kind]);
    if (result.error)
      throw new Error(`mount ${kind}: ${result.error}`);
    if (i > 0)
      results.push(result);
  }
  return {
    renderMs: median(results.map((r) => r.renderMs)),
    layoutMs: median(results.map((r) => r.layoutMs)),
    frameMs: median(results.map((r) => r.frameMs)),
    rowsInDocument: results[0].rowsInDocument,
  };
}

function pageCall(session, call, args) {
  return session.executeAsync(`const done = arguments[arguments.length - 1];
    window.__bench__.${call}(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ error: String(e) }));`, args);
}

async function measureKind(t, session, kind, mounts) {
  const mount = await measureMounts(session, kind, mounts);
  t.note(`${kind}: mounted`);
  const wheel = await pageCall(session, 'stepScroll', [Array.from({ length: wheelSteps }, (_, i) => (i + 1) * wheelStepPx), callBudgetMs]);
  t.note(`${kind}: wheel steps done`);
  const jump = await pageCall(session, 'stepScroll', [jumpOffsets(jumps, wheel.scrollHeight - 1000), callBudgetMs]);
  t.note(`${kind}: jumps done`);
  const scroll = await pageCall(session, 'frameScroll', [wheelStepPx, frames, callBudgetMs]);
  for (const result of [wheel, jump, scroll]) {
    if (result.error)
      throw new Error(`${kind}: ${result.error}`);
  }
  return { mount, wheel, jump, scroll };
}

function stepLine(label, times) {
  return `${label}: mean ${ms(mean(times))}, p95 ${ms(percentile(times, 95))}, max ${ms(Math.max(...times))}`;
}

function report(info, windowed, plain, empty) {
  const lines = [];
  lines.push(`DataTable benchmark: ${info.rowCount.toLocaleString('en-US')} rows in the app's web view (${info.userAgent})`);
  lines.push(machineLine());
  lines.push('');
  lines.push('First render (median of mounts after a warm-up; React render and commit / + style and layout / to the first rendered frame):');
  for (const [name, result] of [['windowed DataTable', windowed], ['plain table', plain]]) {
    const m = result.mount;
    lines.push(`  ${name.padEnd(18)} ${ms(m.renderMs).padStart(10)} / ${ms(m.layoutMs).padStart(10)} / ${ms(m.frameMs).padStart(10)}   rows in the document: ${m.rowsInDocument}`);
  }
  lines.push(`  ratio windowed / plain, to the first frame: ${ratio(windowed.mount.frameMs / plain.mount.frameMs)}`);
  lines.push(`  windowed to the first frame / 16.7 ms frame budget: ${ratio(windowed.mount.frameMs / frameBudgetMs)}`);
  lines.push('');
  lines.push(`Scroll steps, each run to its end (scroll event, React update, style and layout):`);
  for (const [name, result] of [['windowed DataTable', windowed], ['plain table', plain]]) {
    lines.push(`  ${name}`);
    lines.push(`    ${stepLine(`${result.wheel.times.length} wheel steps of ${wheelStepPx} px`, result.wheel.times)}`);
    lines.push(`    ${stepLine(`${result.jump.times.length} jumps to fixed random places`, result.jump.times)}`);
    lines.push(`    of which setting the scroll position, its event and the React update (the rest is style and layout): wheel mean ${ms(mean(result.wheel.commits))}, jump mean ${ms(mean(result.jump.commits))}, p95 ${ms(percentile(result.jump.commits, 95))}`);
    lines.push(`    most rows in the document: ${Math.max(result.wheel.mostRows, result.jump.mostRows)}`);
  }
  const budgetShare = (times) => ratio(percentile(times, 95) / frameBudgetMs);
  lines.push(`  windowed p95 step / 16.7 ms frame budget: wheel ${budgetShare(windowed.wheel.times)}, jump ${budgetShare(windowed.jump.times)}`);
  lines.push(`  ratio of mean steps windowed / plain: wheel ${ratio(mean(windowed.wheel.times) / mean(plain.wheel.times))}, jump ${ratio(mean(windowed.jump.times) / mean(plain.jump.times))}`);
  lines.push('');
  lines.push(`Held-down scrolling, ${wheelStepPx} px a frame for up to ${frames} frames or ${callBudgetMs / 1000} s (intervals between frames):`);
  for (const [name, result] of [['windowed DataTable', windowed], ['plain table', plain], ['empty scroller', empty]]) {
    const intervals = result.scroll.intervals;
    const long = intervals.filter((value) => value > frameBudgetMs * 1.5).length;
    lines.push(`  ${name.padEnd(18)} ${intervals.length} frames: mean ${ms(mean(intervals))}, p95 ${ms(percentile(intervals, 95))}, max ${ms(Math.max(...intervals))}, frames over 25 ms: ${long}, most rows in the document: ${result.scroll.mostRows}`);
  }
  lines.push(`  ratio of mean intervals windowed / plain: ${ratio(mean(windowed.scroll.intervals) / mean(plain.scroll.intervals))}`);
  lines.push(`  ratio of mean intervals windowed / empty scroller: ${ratio(mean(windowed.scroll.intervals) / mean(empty.scroll.intervals))}`);
  lines.push(`  windowed mean interval / 16.7 ms frame budget: ${ratio(mean(windowed.scroll.intervals) / frameBudgetMs)}`);
  const mostRows = Math.max(windowed.wheel.mostRows, windowed.jump.mostRows, windowed.scroll.mostRows);
  lines.push('');
  lines.push(`Windowed rows in the document while scrolling: at most ${mostRows} (${mostRows < 100 ? 'under' : 'NOT under'} 100)`);
  return lines.join('\n');
}

const options = parseArguments(process.argv.slice(2), { rounds: null });
await runBench('datatable-bench', options, async (t) => {
  const session = await openBenchPage(t, options, 'datatable', 600_000);
  const info = await t.waitFor('the benchmark page', () =>
    session.execute('return window.__bench__ ? { rowCount: window.__bench__.rowCount, userAgent: window.__bench__.userAgent } : null;'));
  t.note('measuring the windowed DataTable');
  const windowed = await measureKind(t, session, 'windowed', windowedMounts);
  await t.screenshot(session, 'windowed');
  t.note('measuring the plain table');
  const plain = await measureKind(t, session, 'plain', plainMounts);
  t.note('measuring an empty scroller');
  await pageCall(session, 'mount', ['empty']);
  const empty = { scroll: await pageCall(session, 'frameScroll', [wheelStepPx, frames, callBudgetMs]) };
  console.log(`\n${report(info, windowed, plain, empty)}`);
});
