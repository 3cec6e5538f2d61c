// The theme switched in the toolbar, the side panel's width dragged with the mouse and the window's
// size all survive a restart: velmora-theme and velmora-ui in the web view's local storage,
// window-size.json in the data folder.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

const frameScript = `
  const resizer = document.querySelector('[role=separator][aria-label="Resize side panel"]');
  const box = resizer?.getBoundingClientRect();
  return {
    welcome: document.querySelector('[data-slot=welcome-screen]') !== null,
    theme: document.documentElement.getAttribute('data-theme'),
    storedTheme: localStorage.getItem('velmora-theme'),
    storedUi: localStorage.getItem('velmora-ui'),
    background: getComputedStyle(document.body).backgroundColor,
    toggle: document.querySelector('[aria-label^="Switch to"]')?.getAttribute('aria-label') ?? null,
    sidePanelWidth: document.querySelector('[data-slot=side-panel]')?.getBoundingClientRect().width ?? null,
    resizer: box ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : null,
    width: window.innerWidth,
    height: window.innerHeight,
  };`;

async function openFrame(t, session) {
  await t.waitPageVisible(session);
  return t.waitFor('the welcome screen', async () => {
    const state = await session.execute(frameScript);
    return state.welcome ? state : null;
  });
}

async function savedSize(file) {
  try {
    return await readFile(file, 'utf8');
  } catch {
    return null;
  }
}

export default {
  title: 'the theme, the side panel width and the window size survive a restart',
  timeoutMs: 150_000,
  async run(t) {
    // The drag is a real pointer on a display of the scenario's own.
    await t.ownDisplay();
    const first = await t.launch({ automation: true });
    const session = await t.attach(first);
    const windowId = await t.waitVisible(first);
    const before = await openFrame(t, session);
    assert.deepEqual({ theme: before.theme, toggle: before.toggle, sidePanelWidth: before.sidePanelWidth },
      { theme: 'dark', toggle: 'Switch to light theme', sidePanelWidth: 300 });

    await session.execute('document.querySelector(\'[aria-label="Switch to light theme"]\').click(); return true;');
    const light = await t.waitFor('the light theme', async () => {
      const state = await session.execute(frameScript);
      return state.theme === 'light' ? state : null;
    });
    assert.deepEqual({ storedTheme: light.storedTheme, toggle: light.toggle, background: light.background },
      { storedTheme: 'light', toggle: 'Switch to dark theme', background: 'rgb(255, 255, 255)' });

    // Drag the panel's edge 120 px to the right: the window has no frame, so page and window coordinates
    // differ only by the window's place.
    const place = await t.windowGeometry(windowId);
    const x = Math.round(place.x + before.resizer.x);
    const y = Math.round(place.y + before.resizer.y);
    await t.xdotool('mousemove', '--sync', String(x), String(y));
    await t.xdotool('mousedown', '1');
    for (const step of [30, 60, 90, 120])
      await t.xdotool('mousemove', '--sync', String(x + step), String(y));
    await t.xdotool('mouseup', '1');
    const dragged = await t.waitFor('the dragged width in velmora-ui', async () => {
      const state = await session.execute(frameScript);
      return state.storedUi?.includes('"sidebarWidth":420') ? state : null;
    });
    assert.deepEqual(JSON.parse(dragged.storedUi), { state: { sidebarWidth: 420, inspectorWidth: 380 }, version: 1 });
    assert.equal(dragged.sidePanelWidth, 420);

    // A new window size is remembered 500 ms after the resizing stops.
    const sizeFile = path.join(t.dataDir, 'window-size.json');
    await t.xdotool('windowsize', '--sync', windowId, '1100', '760');
    const saved = await t.waitFor('window-size.json with the new size', async () => {
      const text = await savedSize(sizeFile);
      return text && JSON.parse(text).width === 1100 ? text : null;
    });
    assert.deepEqual(JSON.parse(saved), { width: 1100, height: 760 });

    await t.closeWindow(windowId);
    const exit = await t.within(30_000, 'the end of the first run', first.exited);
    assert.deepEqual({ code: exit.code, signal: exit.signal }, { code: 0, signal: null });

    const second = await t.launch({ automation: true });
    const again = await t.attach(second);
    await t.waitVisible(second);
    const after = await openFrame(t, again);
    t.note(`after the restart: ${JSON.stringify(after)}`);
    assert.deepEqual(
      { theme: after.theme, storedTheme: after.storedTheme, sidePanelWidth: after.sidePanelWidth, width: after.width, height: after.height },
      { theme: 'light', storedTheme: 'light', sidePanelWidth: 420, width: 1100, height: 760 });
    assert.deepEqual(JSON.parse(after.storedUi), { state: { sidebarWidth: 420, inspectorWidth: 380 }, version: 1 });
    // Off the panel's edge, whose accent line shows under the pointer.
    await t.xdotool('mousemove', '--sync', '900', '600');
    await t.screenshot(again, 'welcome-light');
  },
};
