// A small W3C WebDriver client over Node's fetch, and the WebKitWebDriver process it talks to.
// Only what the scenarios use is here; every call goes to 127.0.0.1.

import { spawn } from 'node:child_process';
import { createWriteStream } from 'node:fs';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

/** A failed WebDriver command: `error` is the protocol's error code, e.g. "session not created". */
export class WebDriverError extends Error {
  constructor(command, status, error, message) {
    super(`${command}: ${error} (${status}): ${message}`);
    this.name = 'WebDriverError';
    this.status = status;
    this.error = error;
  }
}

/** A free TCP port on 127.0.0.1, as the system hands it out. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Whether something accepts TCP connections on 127.0.0.1:`port`. */
export function isListening(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

async function request(base, method, path, body, { timeoutMs = 60_000 } = {}) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  let payload;
  try {
    payload = text ? JSON.parse(text) : {};
  } catch {
    throw new WebDriverError(`${method} ${path}`, response.status, 'unknown error', `not JSON: ${text.slice(0, 200)}`);
  }
  if (!response.ok) {
    const value = payload.value ?? {};
    throw new WebDriverError(`${method} ${path}`, response.status, value.error ?? 'unknown error', value.message ?? text);
  }
  return payload.value;
}

/**
 * A running WebKitWebDriver on 127.0.0.1. `env` is the environment the driver, and so the browser it
 * launches, runs with; its output goes to `logPath` when given.
 */
export class Driver {
  static async start({ env = process.env, logPath, target, readyTimeoutMs = 30_000 } = {}) {
    // The port is free when asked but could be taken before the driver binds it: try a few.
    let lastError;
    for (let attempt = 0; attempt < 5; ++attempt) {
      const port = await freePort();
      const driver = new Driver(port, env, logPath, target);
      try {
        await driver.#waitReady(readyTimeoutMs);
        return driver;
      } catch (error) {
        lastError = error;
        await driver.stop();
      }
    }
    throw lastError;
  }

  constructor(port, env, logPath, target) {
    this.port = port;
    this.base = `http://127.0.0.1:${port}`;
    const args = [`--port=${port}`, '--host=127.0.0.1'];
    if (target)
      args.push(`--target=${target}`);
    this.process = spawn('WebKitWebDriver', args, {
      env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.exited = new Promise((resolve) => this.process.once('exit', (code, signal) => resolve({ code, signal })));
    this.process.once('error', () => {});
    if (logPath) {
      const log = createWriteStream(logPath, { flags: 'a' });
      this.process.stdout.pipe(log);
      this.process.stderr.pipe(log);
    } else {
      this.process.stdout.resume();
      this.process.stderr.resume();
    }
  }

  async #waitReady(timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    let exited = false;
    this.exited.then(() => { exited = true; });
    while (Date.now() < deadline) {
      if (exited)
        throw new Error(`WebKitWebDriver on port ${this.port} exited before it was ready`);
      try {
        const status = await request(this.base, 'GET', '/status', undefined, { timeoutMs: 2_000 });
        if (status?.ready !== false)
          return;
      } catch {
        // Not listening yet.
      }
      await sleep(100);
    }
    throw new Error(`WebKitWebDriver on port ${this.port} was not ready within ${timeoutMs} ms`);
  }

  /**
   * Starts a session with the browser `binary` launched with `args`. Extra capabilities are merged in.
   */
  async newSession({ binary, args = [], capabilities = {}, timeoutMs = 60_000 } = {}) {
    const alwaysMatch = binary ? { 'webkitgtk:browserOptions': { binary, args }, ...capabilities } : capabilities;
    const value = await request(this.base, 'POST', '/session', { capabilities: { alwaysMatch } }, { timeoutMs });
    return new Session(this.base, value.sessionId, value.capabilities);
  }

  /** Stops the driver: a polite signal first, then a kill when it lingers. */
  async stop() {
    if (this.process.exitCode !== null || this.process.signalCode !== null)
      return;
    await endChild(this.process, this.exited);
  }
}

/** Ends a child process: SIGTERM, then SIGKILL when it lingers; `exited` settles when it has ended. */
export async function endChild(child, exited) {
  child.kill('SIGTERM');
  const ended = await Promise.race([exited.then(() => true), sleep(5_000).then(() => false)]);
  if (!ended) {
    child.kill('SIGKILL');
    await exited;
  }
}

/** One WebDriver session. */
export class Session {
  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
  }

  #call(method, path, body, options) {
    return request(this.base, method, `/session/${this.id}${path}`, body, options);
  }

  /** Runs `script` (a function body) in the page; `arguments` holds `args`. */
  execute(script, args = []) {
    return this.#call('POST', '/execute/sync', { script, args });
  }

  /** Runs `script` in the page; its result is what it passes to the last of `arguments`. */
  executeAsync(script, args = []) {
    return this.#call('POST', '/execute/async', { script, args });
  }

  setTimeouts(timeouts) {
    return this.#call('POST', '/timeouts', timeouts);
  }

  title() {
    return this.#call('GET', '/title');
  }

  url() {
    return this.#call('GET', '/url');
  }

  windowRect() {
    return this.#call('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.#call('POST', '/window/rect', rect);
  }

  windowHandles() {
    return this.#call('GET', '/window/handles');
  }

  /** Closes the current window; answers the handles still open. */
  closeWindow() {
    return this.#call('DELETE', '/window');
  }

  /** A PNG of the current window's viewport. */
  async screenshot() {
    return Buffer.from(await this.#call('GET', '/screenshot'), 'base64');
  }

  /** The element reference of the first match of a CSS selector. */
  async findElement(selector) {
    const value = await this.#call('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(value)[0];
  }

  elementText(element) {
    return this.#call('GET', `/element/${element}/text`);
  }

  /** Ends the session; the driver then closes the browser it launched. */
  delete() {
    return request(this.base, 'DELETE', `/session/${this.id}`);
  }
}
