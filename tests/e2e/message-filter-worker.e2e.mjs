// The message filter's worker in the app's own web view: a regular-expression clause is matched in a
// worker there, and a pattern that backtracks for ever (payload ~ /(a+)+$/ over 500 payloads of
// "aaa…!") is stopped at its 2 s budget with the filter's stop text, while the page keeps answering.
// No view runs a filter on its own yet, so the scenario runs it through the hook the page offers only
// while it is driven by WebDriver.
import assert from 'node:assert/strict';

const stoppedText = 'The filter was stopped after 2 s: a regular expression took too long. All messages are shown.';

// Starts a filter over `count` records whose payload is `payload`, keeping its outcome for later.
const startScript = `
  const [key, text, payload, count] = arguments;
  const outcomes = window.__e2eFilters__ = window.__e2eFilters__ || {};
  delete outcomes[key];
  const records = Array.from({ length: count }, (_, i) => ({
    payload_bytes: payload.length, redelivered: false, exchange: '', routing_key: 'rk-' + i, properties: {},
    payload, payload_encoding: 'string', fingerprint: String(i).padStart(20, '0'),
  }));
  window.__velmoraAutomation__.filterMessages(text, records).then((outcome) => { outcomes[key] = outcome; },
    (error) => { outcomes[key] = { status: 'threw', error: String(error) }; });
  return true;`;

export default {
  title: 'regular-expression filters run in a worker of the web view, and one that backtracks for ever is stopped at its budget while the page answers',
  timeoutMs: 120_000,
  async run(t) {
    const { session } = await t.openApp();
    await t.waitFor('the filter hook of a page under automation',
      () => session.execute('return typeof window.__velmoraAutomation__?.filterMessages === "function";'));
    const outcome = (key) => session.execute('return (window.__e2eFilters__ || {})[arguments[0]] ?? null;', [key]);
    const run = async (key, text, payload, count) => {
      await session.execute(startScript, [key, text, payload, count]);
      return t.waitFor(`the outcome of ${text}`, () => outcome(key), { timeoutMs: 30_000 });
    };

    // An ordinary pattern is matched by the worker: the flag g doesn't make rows alternate.
    const matched = await run('plain', 'payload ~ /a!$/g and routing_key ~ rk-', `${'a'.repeat(40)}!`, 500);
    t.note(`plain pattern: ${JSON.stringify(matched)}`);
    assert.deepEqual({ status: matched.status, passing: matched.passing, error: matched.error }, { status: 'done', passing: 500, error: null });

    // A catastrophic one: without the worker's budget it would never end. Started and watched in one
    // script, so a slow driver round trip can't outlast the budget: the page paints its next frame and
    // runs its next task while the worker backtracks.
    const during = await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      const started = performance.now();
      (function () { ${startScript} }).apply(null, arguments);
      requestAnimationFrame(() => setTimeout(() => done({
        painted: true,
        pending: (window.__e2eFilters__ || {}).runaway === undefined,
        afterMs: Math.round(performance.now() - started),
      }), 0));`, ['runaway', 'payload ~ /(a+)+$/', `${'a'.repeat(4000)}!`, 500]);
    t.note(`the page answered after ${during.afterMs} ms`);
    assert.deepEqual({ painted: during.painted, pending: during.pending }, { painted: true, pending: true },
      'the page answered while the pattern was still running');
    const stopped = await t.waitFor('the runaway filter to be stopped', () => outcome('runaway'), { timeoutMs: 30_000 });
    t.note(`runaway pattern: ${JSON.stringify(stopped)}`);
    assert.equal(stopped.status, 'stopped');
    assert.equal(stopped.error, stoppedText);
    assert.ok(stopped.ms >= 2000, `stopped at its budget, not before (${stopped.ms} ms)`);

    // Filtering goes on afterwards.
    const after = await run('after', 'payload ~ /^a+!$/', `${'a'.repeat(40)}!`, 500);
    assert.equal(after.status, 'done');
    assert.equal(after.passing, 500);
  },
};
