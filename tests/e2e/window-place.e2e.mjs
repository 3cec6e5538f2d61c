// The window's place is kept in .window-state.json in the data folder: a saved position is where
// the window opens, a move is recorded while the app runs and again when it exits, and a broken
// file is ignored. The test display runs no window manager, so the window has no frame and its
// outer position is the X window's own.
import assert from 'node:assert/strict';
import { readFile, rm } from 'node:fs/promises';
import path from 'node:path';

async function savedPlaces(file) {
  try {
    return JSON.parse(await readFile(file, 'utf8'));
  } catch {
    return null;
  }
}

export default {
  title: 'a saved .window-state.json position is applied, moves are recorded (also at exit), a broken file is ignored',
  timeoutMs: 120_000,
  async run(t) {
    const stateFile = path.join(t.dataDir, '.window-state.json');

    // An earlier run's file, as the shell writes it.
    await t.writeDataFile('.window-state.json', `${JSON.stringify({
      main: { x: 120, y: 80, maximized: false, decorations: true, fullscreen: false },
    }, null, 2)}\n`);
    const first = await t.launch();
    const windowId = await t.waitVisible(first);
    const opened = await t.windowGeometry(windowId);
    t.note(`opened at ${JSON.stringify(opened)}`);
    assert.deepEqual({ x: opened.x, y: opened.y }, { x: 120, y: 80 });

    await t.xdotool('windowmove', '--sync', windowId, '300', '200');
    assert.deepEqual(await t.windowGeometry(windowId).then(({ x, y }) => ({ x, y })), { x: 300, y: 200 });
    // Saved a moment after the move, while the app runs.
    const moved = await t.waitFor('the new position in .window-state.json', async () => {
      const places = await savedPlaces(stateFile);
      return places?.main?.x === 300 && places.main.y === 200 ? places : null;
    });
    assert.deepEqual(moved, { main: { x: 300, y: 200, maximized: false, decorations: true, fullscreen: false } });

    // Removed, so what is there after closing was written at exit.
    await rm(stateFile);
    await t.closeWindow(windowId);
    const exit = await t.within(30_000, 'end of the process after closing its window', first.exited);
    assert.deepEqual({ code: exit.code, signal: exit.signal }, { code: 0, signal: null });
    assert.deepEqual(await savedPlaces(stateFile), { main: { x: 300, y: 200, maximized: false, decorations: true, fullscreen: false } },
      '.window-state.json is written at exit');

    // A file cut short is no file at all: the window opens where it would without one.
    await t.writeDataFile('.window-state.json', '{"main":{"x":450,"y":350,"maxim');
    const second = await t.launch();
    const secondId = await t.waitVisible(second);
    const place = await t.windowGeometry(secondId);
    t.note(`with a broken file opened at ${JSON.stringify(place)}`);
    assert.notDeepEqual({ x: place.x, y: place.y }, { x: 450, y: 350 }, 'the broken file was not read');
    assert.deepEqual({ width: place.width, height: place.height }, { width: 1280, height: 800 });
    assert.ok(second.running(), `the app runs: ${JSON.stringify(second.exit)}`);
    await t.closeWindow(secondId);
    const secondExit = await t.within(30_000, 'end of the second process', second.exited);
    assert.deepEqual({ code: secondExit.code, signal: secondExit.signal }, { code: 0, signal: null });
    const rewritten = await savedPlaces(stateFile);
    assert.deepEqual(rewritten, { main: { x: place.x, y: place.y, maximized: false, decorations: true, fullscreen: false } },
      'the broken file is replaced at exit');
    const complaints = (await t.logLines()).filter((line) => / (ERROR|WARN ) /.test(line));
    assert.deepEqual(complaints, []);
  },
};
