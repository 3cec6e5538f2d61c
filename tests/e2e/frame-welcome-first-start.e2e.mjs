// The first start opens on the frame and its welcome screen, in the dark theme, which the interface
// writes back to local storage; the splash is gone and the page has marked its mount.
import assert from 'node:assert/strict';

// What the page shows of the frame, read in one go.
const frameScript = `
  const text = (selector) => document.querySelector(selector)?.textContent ?? null;
  const label = (element) => element.getAttribute('aria-label') ?? element.textContent;
  return {
    theme: document.documentElement.getAttribute('data-theme'),
    storedTheme: localStorage.getItem('velmora-theme'),
    background: getComputedStyle(document.body).backgroundColor,
    splash: document.getElementById('splash') !== null,
    mounted: performance.getEntriesByName('app-mounted', 'mark').length,
    toolbar: [...document.querySelectorAll('[data-slot=toolbar] button')].map(label),
    stripe: [...document.querySelectorAll('nav[aria-label="Tool windows"] button')].map(label),
    sidePanelWidth: document.querySelector('[data-slot=side-panel]')?.getBoundingClientRect().width ?? null,
    welcome: text('[data-slot=welcome-screen]'),
    headings: [...document.querySelectorAll('[data-slot=welcome-screen] h1, [data-slot=welcome-screen] h2')].map((h) => h.textContent),
    status: text('[data-slot=status-bar]'),
  };`;

export default {
  title: 'the first start shows the frame and the welcome screen in the dark theme, and stores that theme',
  timeoutMs: 90_000,
  async run(t) {
    const { session } = await t.openApp();

    const frame = await t.waitFor('the welcome screen', async () => {
      const state = await session.execute(frameScript);
      return state.welcome ? state : null;
    });
    t.note(`frame: ${JSON.stringify(frame)}`);
    assert.equal(frame.theme, 'dark');
    assert.equal(frame.storedTheme, 'dark', 'the theme is written back on a first run');
    assert.equal(frame.background, 'rgb(30, 31, 34)');
    assert.equal(frame.splash, false, 'the first render replaced the splash');
    assert.equal(frame.mounted, 1);
    assert.deepEqual(frame.toolbar, [
      'No connection',
      'Search queues, exchanges, connections and actions',
      'New connection (Ctrl N)',
      'Every connection is connected',
      'Switch to light theme',
    ]);
    assert.deepEqual(frame.stripe, ['Explorer', 'Problems', 'Import / export connections']);
    assert.equal(frame.sidePanelWidth, 300);
    assert.deepEqual(frame.headings, ['Velmora', 'Start', 'Connect']);
    for (const text of [
      'Version 0.1.0 · one console for every RabbitMQ cluster',
      'Import connections…',
      'Passwords live in the system keychain',
      'Many clusters side by side',
      'Production asks before anything destructive',
    ])
      assert.ok(frame.welcome.includes(text), `the welcome screen shows "${text}"`);
    assert.ok(frame.status.startsWith('Workspace'), `the status bar starts with "Workspace": ${frame.status}`);
    assert.ok(frame.status.includes('Live · 5s'));
    await t.screenshot(session, 'welcome-dark');

    const pageErrors = (await t.logLines()).filter((line) => line.includes(' [webview] '));
    assert.deepEqual(pageErrors, [], 'the page reported nothing');
  },
};
