// What a scenario gets to work with: its own HOME and XDG folders, the app started from the build
// folder, a WebDriver session on it, the log file, the X windows it shows, and artefacts. Everything
// a scenario starts is registered here and stopped when it ends, whatever happened.

import { spawn, execFile } from 'node:child_process';
import { createWriteStream, existsSync, readFileSync } from 'node:fs';
import { cp, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

import { Driver, freePort, isListening, endChild } from './webdriver.mjs';

const run = promisify(execFile);

export const APP_ID = 'com.tarnweld.velmora';

/** The binaries the scenarios run, inside a build folder. */
export function binaries(buildDir) {
  return {
    velmora: path.join(buildDir, 'velmora'),
    silentPage: path.join(buildDir, 'tests/e2e/velmora-silent-page'),
    closeWindow: path.join(buildDir, 'tests/e2e/velmora-e2e-close-window'),
    rootScreenshot: path.join(buildDir, 'tests/e2e/velmora-e2e-root-screenshot'),
  };
}

/** A log line split into its parts, or null for text that isn't one. */
export function parseLogLine(line) {
  const match = /^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d) (ERROR|WARN |INFO |DEBUG|TRACE) \[([^\]]*)\] (.*)$/s.exec(line);
  if (!match)
    return null;
  return { time: match[1], level: match[2].trim(), target: match[3], message: match[4] };
}

/** A running app process started by a scenario. */
export class App {
  constructor({ binary, args, env, cwd, outputPath }) {
    this.binary = binary;
    this.startedAt = Date.now();
    this.process = spawn(binary, args, { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    this.pid = this.process.pid;
    this.exit = null;
    this.exited = new Promise((resolve) => {
      this.process.once('exit', (code, signal) => {
        this.exit = { code, signal };
        resolve(this.exit);
      });
      this.process.once('error', (error) => {
        this.exit = { code: null, signal: null, error };
        resolve(this.exit);
      });
    });
    const output = createWriteStream(outputPath, { flags: 'a' });
    this.process.stdout.pipe(output);
    this.process.stderr.pipe(output);
  }

  /** Milliseconds since the process was started. */
  elapsed() {
    return Date.now() - this.startedAt;
  }

  running() {
    return this.exit === null;
  }

  /** Stops the process if it still runs: SIGTERM, then SIGKILL when it lingers. */
  async stop() {
    if (!this.running())
      return;
    await endChild(this.process, this.exited);
  }
}

export class ScenarioContext {
  constructor({ name, buildDir, artifacts }) {
    this.name = name;
    this.buildDir = buildDir;
    this.bin = binaries(buildDir);
    this.artifacts = artifacts;
    this.started = Date.now();
    this.cleanups = [];
    this.counter = 0;
    this.sessions = [];
  }

  /** Makes the scenario's own HOME and XDG folders; the app and the driver see only these. */
  async setUp() {
    await mkdir(this.artifacts, { recursive: true });
    this.root = await mkdtemp(path.join(os.tmpdir(), `velmora-e2e-${this.name}-`));
    const home = path.join(this.root, 'home');
    const runtime = path.join(this.root, 'runtime');
    this.xdg = {
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, '.config'),
      XDG_DATA_HOME: path.join(home, '.local/share'),
      XDG_STATE_HOME: path.join(home, '.local/state'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
      XDG_RUNTIME_DIR: runtime,
    };
    for (const folder of Object.values(this.xdg))
      await mkdir(folder, { recursive: true, mode: 0o700 });
    // The web view draws through Mesa, which compiles its shaders on first use: a cost of the machine,
    // paid once there, so every scenario shares the runner's compiled shaders instead of compiling them
    // again, which takes a first frame tens of seconds on a busy machine.
    const shaderCache = process.env.MESA_SHADER_CACHE_DIR
      || path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache'), 'mesa_shader_cache');
    this.env = { ...process.env, ...this.xdg, NO_AT_BRIDGE: '1', GDK_BACKEND: 'x11', MESA_SHADER_CACHE_DIR: shaderCache };
    delete this.env.WEBKIT_INSPECTOR_SERVER;
    this.dataDir = path.join(this.xdg.XDG_DATA_HOME, APP_ID);
    this.logDir = path.join(this.xdg.XDG_STATE_HOME, APP_ID, 'logs');
    this.logPath = path.join(this.logDir, 'velmora.log');
  }

  /** Registers `fn` to run when the scenario ends; the last registered runs first. */
  defer(fn) {
    this.cleanups.push(fn);
  }

  /** Stops everything the scenario started, keeps the log files, and removes the temp folders. */
  tearDown() {
    // A deadline's signal may arrive while the scenario is already tearing down: do it once.
    this.tearingDown ??= this.#tearDown();
    return this.tearingDown;
  }

  async #tearDown() {
    for (const fn of this.cleanups.reverse()) {
      try {
        await fn();
      } catch (error) {
        this.note(`clean-up: ${error.message}`);
      }
    }
    if (this.logDir && existsSync(this.logDir))
      await cp(this.logDir, path.join(this.artifacts, 'logs'), { recursive: true });
    // The web view's helper processes can outlive the app for a moment and still write their caches here:
    // retry the removal, and never fail a scenario over a temp folder.
    if (this.root) {
      try {
        await rm(this.root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      } catch (error) {
        this.note(`clean-up: ${error.message}`);
      }
    }
  }

  /** Prints a progress line with the time since the scenario started. */
  note(text) {
    const seconds = ((Date.now() - this.started) / 1000).toFixed(1).padStart(5);
    console.log(`[${seconds}s] ${text}`);
  }

  /**
   * Starts an app binary with the scenario's folders. With `automation`, it is started with the
   * `--automation` switch and its remote-inspector server on a free loopback port, ready for `attach`;
   * `inspector` alone offers the server without the switch. `env` changes the app's environment
   * only: a variable given as undefined is removed. `cwd` is the app's working folder (by default
   * the runner's).
   */
  async launch({ binary = this.bin.velmora, automation = false, inspector: withInspector = automation, args = [], env: changes = {}, cwd } = {}) {
    if (!existsSync(binary))
      throw new Error(`${binary} is missing: build it first`);
    const env = { ...this.env };
    for (const [name, value] of Object.entries(changes)) {
      if (value === undefined)
        delete env[name];
      else
        env[name] = value;
    }
    const appArgs = [...args];
    let inspector = null;
    if (withInspector) {
      inspector = `127.0.0.1:${await freePort()}`;
      env.WEBKIT_INSPECTOR_SERVER = inspector;
    }
    if (automation)
      appArgs.unshift('--automation');
    const index = ++this.counter;
    const app = new App({ binary, args: appArgs, env, cwd, outputPath: path.join(this.artifacts, `app-${index}.out`) });
    app.inspector = inspector;
    this.defer(() => app.stop());
    this.note(`started ${path.basename(binary)} ${appArgs.join(' ')} (pid ${app.pid})`);
    return app;
  }

  /** A WebKitWebDriver for this scenario, stopped when the scenario ends. */
  async driver({ target } = {}) {
    const driver = await Driver.start({
      env: this.env,
      target,
      logPath: path.join(this.artifacts, `webdriver-${++this.counter}.log`),
    });
    this.defer(() => driver.stop());
    return driver;
  }

  /** A WebDriver session on an app started with `automation`. */
  async attach(app, { timeoutMs = 60_000 } = {}) {
    if (!app.inspector)
      throw new Error('the app was not started with automation');
    await this.waitForInspector(app, { timeoutMs });
    const driver = await this.driver({ target: app.inspector });
    const session = await this.within(timeoutMs, 'WebDriver session on the app', driver.newSession({ timeoutMs }));
    this.defer(() => session.delete().catch(() => {}));
    this.sessions.push(session);
    await session.setTimeouts({ script: 30_000 });
    this.note(`WebDriver session ${session.id}`);
    return session;
  }

  /**
   * Waits until the app's remote-inspector server takes connections: the driver gives up for good
   * on a target that is not listening yet.
   */
  async waitForInspector(app, { timeoutMs = 60_000 } = {}) {
    const port = Number(app.inspector.split(':')[1]);
    await this.waitFor(`the app's remote-inspector server on ${app.inspector}`, async () => {
      if (!app.running())
        throw new Error(`the app ended: ${JSON.stringify(app.exit)}`);
      return isListening(port);
    }, { timeoutMs });
  }

  /**
   * The other way to drive the app: WebKitWebDriver launches `binary` itself (the
   * webkitgtk:browserOptions capability). Answers the session and the process id of the app.
   */
  async launchThroughDriver({ binary = this.bin.velmora, args = ['--automation'], timeoutMs = 60_000 } = {}) {
    if (!existsSync(binary))
      throw new Error(`${binary} is missing: build it first`);
    const driver = await this.driver();
    this.note(`WebKitWebDriver launches ${path.basename(binary)} ${args.join(' ')}`);
    const session = await this.within(timeoutMs, 'WebDriver session through a launch', driver.newSession({ binary, args, timeoutMs }));
    const [pid] = await childProcesses(driver.process.pid);
    if (pid)
      this.defer(() => stopProcess(pid));
    this.defer(() => session.delete().catch(() => {}));
    this.sessions.push(session);
    await session.setTimeouts({ script: 30_000 });
    this.note(`WebDriver session ${session.id} (app pid ${pid})`);
    return { session, app: { pid, running: () => pid !== undefined && processExists(pid) } };
  }

  /** Fails with a clear message when `promise` has not settled within `timeoutMs`. */
  async within(timeoutMs, what, promise) {
    let timer;
    const deadline = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no ${what} within ${timeoutMs / 1000} s`)), timeoutMs);
    });
    try {
      return await Promise.race([promise, deadline]);
    } finally {
      clearTimeout(timer);
    }
  }

  /**
   * Polls `probe` until it answers something truthy, and returns that. The deadline is generous on
   * purpose: this waits for something to happen, it does not measure how fast.
   */
  async waitFor(what, probe, { timeoutMs = 30_000, intervalMs = 100 } = {}) {
    const deadline = Date.now() + timeoutMs;
    let lastError;
    for (;;) {
      try {
        const value = await probe();
        if (value)
          return value;
      } catch (error) {
        lastError = error;
      }
      if (Date.now() >= deadline)
        throw new Error(`waited ${timeoutMs / 1000} s for ${what}${lastError ? ` (last error: ${lastError.message})` : ''}`);
      await sleep(intervalMs);
    }
  }

  /**
   * Gives the scenario an X display of its own (a private Xvfb, stopped when the scenario ends) and
   * makes it the display of everything started afterwards. Scenarios that type into windows need
   * it: without a window manager every app that shows a window takes the keyboard focus, so apps of
   * scenarios running side by side would catch each other's keys.
   */
  async ownDisplay({ timeoutMs = 30_000 } = {}) {
    // -r: no auto-repeat, so a key whose release comes late on a busy machine is still typed once.
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset', '-r'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    const ended = new Promise((resolve) => server.once('exit', resolve));
    server.once('error', () => {});
    this.defer(async () => {
      if (server.exitCode !== null || server.signalCode !== null)
        return;
      server.kill('SIGTERM');
      await ended;
    });
    let written = '';
    server.stdio[3].on('data', (chunk) => { written += chunk; });
    const number = await this.waitFor('a display number from Xvfb', () => {
      if (server.exitCode !== null)
        throw new Error(`Xvfb ended with ${server.exitCode}`);
      return /^\d+\n/.test(written) ? written.trim() : null;
    }, { timeoutMs, intervalMs: 50 });
    this.env.DISPLAY = `:${number}`;
    this.note(`own display ${this.env.DISPLAY}`);
    return this.env.DISPLAY;
  }

  /** Runs xdotool on the scenario's display and answers what it printed. */
  async xdotool(...args) {
    const { stdout } = await run('xdotool', args, { env: this.env });
    return stdout;
  }

  /** The app's X windows that are mapped (shown), by the process id they carry. */
  async visibleWindows(app) {
    try {
      const stdout = await this.xdotool('search', '--onlyvisible', '--pid', String(app.pid));
      return stdout.split('\n').filter(Boolean);
    } catch (error) {
      // xdotool answers 1 when nothing matches.
      if (error.code === 1)
        return [];
      throw error;
    }
  }

  async windowName(windowId) {
    return (await this.xdotool('getwindowname', windowId)).replace(/\n$/, '');
  }

  /** Where a window is on the screen and its size, as xdotool reports them. */
  async windowGeometry(windowId) {
    const fields = Object.fromEntries((await this.xdotool('getwindowgeometry', '--shell', windowId))
      .split('\n').filter((line) => line.includes('=')).map((line) => line.split('=')));
    return { x: Number(fields.X), y: Number(fields.Y), width: Number(fields.WIDTH), height: Number(fields.HEIGHT) };
  }

  /** Waits until the app shows a window, and returns its X id. */
  async waitVisible(app, { timeoutMs = 30_000 } = {}) {
    const [windowId] = await this.waitFor(`a visible window of pid ${app.pid}`, async () => {
      if (!app.running())
        throw new Error(`the app ended: ${JSON.stringify(app.exit)}`);
      const windows = await this.visibleWindows(app);
      return windows.length ? windows : null;
    }, { timeoutMs });
    return windowId;
  }

  /** Closes a window the way a window manager does when the user clicks its close button. */
  async closeWindow(windowId) {
    await run(this.bin.closeWindow, [windowId], { env: this.env });
  }

  /** The log file's lines so far (an absent file has none). */
  async logLines() {
    let text;
    try {
      text = await readFile(this.logPath, 'utf8');
    } catch (error) {
      if (error.code === 'ENOENT')
        return [];
      throw error;
    }
    return text.split('\n').filter((line) => line.length > 0);
  }

  /** Waits for a log line matching `predicate` (given the parsed line) and returns it parsed. */
  async waitForLogLine(what, predicate, options) {
    return this.waitFor(`the log line ${what}`, async () => {
      const lines = (await this.logLines()).map(parseLogLine).filter(Boolean);
      return lines.find(predicate) ?? null;
    }, options);
  }

  /** Writes a file into the app's data folder before it starts. */
  async writeDataFile(name, text) {
    await mkdir(this.dataDir, { recursive: true });
    await writeFile(path.join(this.dataDir, name), text);
  }

  /** Saves a screenshot of the session's page, after two animation frames so the page has painted. */
  async screenshot(session, name) {
    await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);
    const file = path.join(this.artifacts, `${name}.png`);
    await writeFile(file, await session.screenshot());
    this.note(`screenshot ${path.relative(process.cwd(), file)}`);
    return file;
  }

  /**
   * Keeps what each of the scenario's pages showed when it failed, toasts and dialogs included,
   * before anything is closed. A page that no longer answers is noted and skipped.
   */
  async screenshotsAtFailure() {
    for (const [index, session] of this.sessions.entries()) {
      try {
        const shot = await this.within(10_000, 'the page\'s screenshot', session.screenshot());
        const file = path.join(this.artifacts, `at-failure-${index + 1}.png`);
        await writeFile(file, shot);
        this.note(`screenshot ${path.relative(process.cwd(), file)}`);
      } catch (error) {
        this.note(`no screenshot of page ${index + 1} at the failure: ${error.message}`);
      }
    }
  }

  /**
   * Saves a screenshot of the whole display, native windows included; WebDriver's show the page
   * only.
   */
  async screenshotDisplay(name) {
    const file = path.join(this.artifacts, `${name}.png`);
    await run(this.bin.rootScreenshot, [file], { env: this.env });
    this.note(`screenshot ${path.relative(process.cwd(), file)}`);
    return file;
  }

  /** Calls a command through the page's bridge and answers how it settled: {ok, value} or {ok, error}. */
  invoke(session, command, args) {
    return session.executeAsync(invokeScript, [command, args]);
  }

  /**
   * Calls a command through the page's bridge without waiting for its answer, which `answerOf`
   * later reads by `key`: for calls that wait for the user, such as a dialog.
   */
  async startInvoke(session, key, command, args) {
    await session.execute(startInvokeScript, [key, command, args]);
  }

  /** Waits for the answer to a call started with `startInvoke`. */
  answerOf(session, key, options) {
    return this.waitFor(`the answer to call ${key}`,
      () => session.execute('return (window.__e2eAnswers__ || {})[arguments[0]] ?? null;', [key]), options);
  }

  /**
   * Starts the app under automation and waits until its window is shown and its page sees itself visible.
   * Answers the process, its WebDriver session, the window's X id and the page's state at that moment.
   */
  async openApp(options = {}) {
    const app = await this.launch({ automation: true, ...options });
    const session = await this.attach(app);
    const windowId = await this.waitVisible(app);
    const page = await this.waitPageVisible(session);
    return { app, session, windowId, page };
  }

  /** Waits until the page sees itself visible; answers its state then. */
  waitPageVisible(session) {
    return this.waitFor('the page to see itself visible', async () => {
      const page = await this.pageState(session);
      return page.visibility === 'visible' ? page : null;
    });
  }

  /** What the page sees of itself: visibility and inner size. */
  pageState(session) {
    return session.execute(`return {
      visibility: document.visibilityState,
      width: window.innerWidth,
      height: window.innerHeight,
      url: location.href,
      title: document.title,
    };`);
  }
}

// How a page call settled; an error that is not a string (a thrown object) is shown as text.
const settleScript = `
  const settled = (value) => ({ ok: true, value: value === undefined ? null : value });
  const failed = (error) => ({ ok: false, error: typeof error === 'string' ? error : String(error && error.message || error) });`;

const invokeScript = `${settleScript}
  const [command, args, done] = arguments;
  window.__velmora__.invoke(command, args).then((value) => done(settled(value)), (error) => done(failed(error)));`;

const startInvokeScript = `${settleScript}
  const [key, command, args] = arguments;
  const answers = window.__e2eAnswers__ = window.__e2eAnswers__ || {};
  delete answers[key];
  window.__velmora__.invoke(command, args).then((value) => { answers[key] = settled(value); },
    (error) => { answers[key] = failed(error); });
  return true;`;

// A process that has ended but not been reaped yet (a zombie) counts as gone.
function processExists(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

/** Stops one process by its id: SIGTERM, then SIGKILL when it lingers. */
async function stopProcess(pid) {
  if (!processExists(pid))
    return;
  process.kill(pid, 'SIGTERM');
  for (let i = 0; i < 50 && processExists(pid); ++i)
    await sleep(100);
  if (processExists(pid))
    process.kill(pid, 'SIGKILL');
}

/** The ids of the direct children of a process, from /proc. */
export async function childProcesses(parent) {
  const children = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry))
      continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      // The command name may hold spaces and parentheses; the fields after its last ")" are fixed.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === parent)
        children.push(Number(entry));
    } catch {
      // Gone meanwhile.
    }
  }
  return children;
}

/** Files of a folder, for messages. */
export async function listFolder(folder) {
  try {
    return await readdir(folder);
  } catch {
    return [];
  }
}
