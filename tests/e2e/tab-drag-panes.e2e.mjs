// Four tabs in a 2 × 2 grid, arranged with the real pointer: tabs dragged from the strip onto panes
// and onto another tab, a drag cancelled with Escape, and a press that moves less than 5 px staying
// a click. The views of hidden tabs stay mounted throughout. Without a broker nothing opens a tab, so
// the scenario opens them through the hook the page offers only while driven by WebDriver; the keys
// and pointer moves come from xdotool, so the page sees real pointer and key events. Screenshots keep
// the grid, a drag in flight and the cancelled drag.
import assert from 'node:assert/strict';

const openTabsScript = `
  const open = window.__velmoraAutomation__.openTab;
  return [
    open(null, { kind: 'queue', vhost: '/', name: 'orders' }),
    open(null, { kind: 'exchange', vhost: '/', name: '' }),
    open(null, { kind: 'queues', vhost: '/' }),
    open(null, { kind: 'global' }),
  ];`;

// What the workspace shows: the strip, the panes and whether a drag is in flight.
const workspaceScript = `
  // A tab's title is the first line of its tooltip, before the vhost of a queue or exchange.
  const firstLine = (element) => (element.getAttribute('title') || '').split('\\n')[0].replace(/ · vhost .*$/, '');
  return {
    strip: [...document.querySelectorAll('[role=tab]')].map(firstLine),
    selected: [...document.querySelectorAll('[role=tab][aria-selected=true]')].map(firstLine),
    layout: document.querySelector('[data-slot=pane-grid]')?.getAttribute('data-layout') ?? null,
    panes: [...document.querySelectorAll('[data-slot=pane-header]')].map((header) =>
      header.querySelector('span[title]')?.getAttribute('title') ?? null),
    focused: document.querySelector('[data-slot=pane-header][data-focused]')?.getAttribute('data-pane') ?? null,
    dropZones: document.querySelectorAll('[data-drop-pane]').length,
    targeted: document.querySelector('[data-drop-pane].ring-2')?.getAttribute('data-drop-pane') ?? null,
    ghost: document.querySelector('[data-slot=drag-ghost]')?.textContent ?? null,
    cursorLocked: document.documentElement.classList.contains('cursor-locked'),
  };`;

// The centre of a tab (by its title), or a point inside a pane's body (80 px below
// its header), in page coordinates.
const centreScript = `
  const [what, key] = arguments;
  const element = what === 'tab'
    ? [...document.querySelectorAll('[role=tab]')].find((tab) =>
      (tab.getAttribute('title') || '').split('\\n')[0].replace(/ · vhost .*$/, '') === key)
    : document.querySelector('[data-slot=pane-header][data-pane="' + key + '"]');
  if (!element)
    return null;
  const box = element.getBoundingClientRect();
  return { x: Math.round(box.left + box.width / 2), y: Math.round(what === 'tab' ? box.top + box.height / 2 : box.bottom + 80) };`;

// Marks each tab's view container, so a later look tells whether any was mounted afresh.
const markScript = `
  for (const container of document.querySelectorAll('[data-slot=tab-container]'))
    container.__e2eMark = container.getAttribute('data-tab');
  return document.querySelectorAll('[data-slot=tab-container]').length;`;

const marksScript = `
  return [...document.querySelectorAll('[data-slot=tab-container]')].map((container) =>
    container.__e2eMark === container.getAttribute('data-tab'));`;

// Remembers the last pointer position the page saw, to line page coordinates up with the screen's.
const watchPointerScript = `
  window.__e2ePointer__ = null;
  window.addEventListener('pointermove', (event) => { window.__e2ePointer__ = { x: event.clientX, y: event.clientY }; }, true);
  return true;`;

export default {
  title: 'tabs dragged with the real pointer fill a 2 × 2 grid, Escape cancels a drag, a short press stays a click',
  timeoutMs: 150_000,
  async run(t) {
    // Pointer and keys go to this display only.
    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    await t.waitFor('the tab hook of a page under automation',
      () => session.execute('return typeof window.__velmoraAutomation__?.openTab === "function";'));

    const look = () => session.execute(workspaceScript);
    const until = (what, test) => t.waitFor(what, async () => {
      const seen = await look();
      return test(seen) ? seen : null;
    });

    await session.execute(openTabsScript);
    await until('the four tabs in the strip', (seen) => seen.strip.length === 4);
    assert.deepEqual((await look()).strip, ['orders', '(AMQP default)', 'Queues · /', 'All clusters']);
    assert.equal(await session.execute(markScript), 4, 'every open tab has a view container');

    // Ctrl Alt 4, on the physical key, splits into the grid around the active tab.
    await t.xdotool('windowfocus', '--sync', windowId);
    await t.xdotool('key', '--clearmodifiers', 'ctrl+alt+4');
    let seen = await until('the grid layout', (state) => state.layout === 'grid');
    assert.deepEqual(seen.panes, ['All clusters', 'Empty', 'Empty', 'Empty']);
    assert.equal(seen.focused, '0');

    // Page coordinates to screen coordinates: move the pointer and see where the page saw it.
    await session.execute(watchPointerScript);
    const place = await t.windowGeometry(windowId);
    const probe = { x: place.x + 400, y: place.y + 300 };
    await t.xdotool('mousemove', '--sync', String(probe.x), String(probe.y));
    const pointer = await t.waitFor('the page to see the pointer', () => session.execute('return window.__e2ePointer__;'));
    const offset = { x: probe.x - pointer.x, y: probe.y - pointer.y };
    const screenPoint = (point) => [String(point.x + offset.x), String(point.y + offset.y)];
    const centre = async (what, key) => {
      const point = await session.execute(centreScript, [what, key]);
      assert.ok(point, `the ${what} ${key} is on the page`);
      return point;
    };
    const moveTo = (point) => t.xdotool('mousemove', '--sync', ...screenPoint(point));
    // Presses on a tab and moves to `to` in steps, the way a hand does, and leaves the button held.
    // The page may fold quick moves into one, made before the drop zones were drawn, so once the drag
    // runs the pointer moves on by a pixel, as a hand's would.
    const pressAndMove = async (tab, to) => {
      const from = await centre('tab', tab);
      await moveTo(from);
      await t.xdotool('mousedown', '1');
      for (const fraction of [0.1, 0.3, 0.6, 1])
        await moveTo({ x: Math.round(from.x + (to.x - from.x) * fraction), y: Math.round(from.y + (to.y - from.y) * fraction) });
      await until('the drag to start', (state) => state.cursorLocked);
      await moveTo({ x: to.x + 1, y: to.y });
    };
    const drag = async (tab, to) => {
      await pressAndMove(tab, to);
      await t.xdotool('mouseup', '1');
    };

    // Each tab goes into a pane of its own.
    await pressAndMove('orders', await centre('pane', 1));
    seen = await until('a drag over pane 2', (state) => state.targeted === '1');
    assert.equal(seen.dropZones, 4);
    assert.equal(seen.ghost, 'orders');
    assert.equal(seen.cursorLocked, true);
    await t.screenshot(session, 'dragging-tab-over-pane');
    await t.xdotool('mouseup', '1');
    seen = await until('orders in pane 2', (state) => state.panes[1] === 'orders');
    assert.equal(seen.dropZones, 0, 'the drop zones go with the drag');
    assert.equal(seen.ghost, null);
    assert.equal(seen.cursorLocked, false);
    assert.equal(seen.focused, '1');

    await drag('(AMQP default)', await centre('pane', 2));
    await until('the default exchange in pane 3', (state) => state.panes[2] === '(AMQP default)');
    await drag('Queues · /', await centre('pane', 3));
    seen = await until('Queues in pane 4', (state) => state.panes[3] === 'Queues · /');
    assert.deepEqual(seen.panes, ['All clusters', 'orders', '(AMQP default)', 'Queues · /']);
    assert.deepEqual(seen.selected, ['Queues · /'], 'the strip shows the focused pane\'s tab');
    await t.screenshot(session, 'grid-four-tabs');

    // Escape during a drag cancels it: the release that follows drops nothing.
    await pressAndMove('orders', await centre('pane', 0));
    await until('a drag over pane 1', (state) => state.targeted === '0');
    await t.xdotool('key', 'Escape');
    seen = await until('the drag to end', (state) => state.dropZones === 0);
    assert.equal(seen.ghost, null);
    assert.equal(seen.cursorLocked, false);
    await t.xdotool('mouseup', '1');
    await t.screenshot(session, 'drag-cancelled');
    seen = await look();
    assert.deepEqual(seen.panes, ['All clusters', 'orders', '(AMQP default)', 'Queues · /'], 'the cancelled drag moved nothing');

    // A press that moves less than 5 px is a click: it focuses the pane that shows the tab.
    const orders = await centre('tab', 'orders');
    await moveTo(orders);
    await t.xdotool('mousedown', '1');
    await moveTo({ x: orders.x + 3, y: orders.y + 2 });
    await t.xdotool('mouseup', '1');
    seen = await until('pane 2 focused by the click', (state) => state.focused === '1');
    assert.equal(seen.dropZones, 0);
    assert.deepEqual(seen.panes, ['All clusters', 'orders', '(AMQP default)', 'Queues · /']);

    // A tab dropped onto another tab takes its place in the strip.
    await drag('All clusters', await centre('tab', 'orders'));
    seen = await until('All clusters first in the strip', (state) => state.strip[0] === 'All clusters');
    assert.deepEqual(seen.strip, ['All clusters', 'orders', '(AMQP default)', 'Queues · /']);
    assert.deepEqual(seen.panes, ['All clusters', 'orders', '(AMQP default)', 'Queues · /']);

    assert.deepEqual(await session.execute(marksScript), [true, true, true, true], 'no view was mounted afresh');
    const pageErrors = (await t.logLines()).filter((line) => line.includes(' [webview] '));
    assert.deepEqual(pageErrors, [], 'the page reported nothing');
  },
};
