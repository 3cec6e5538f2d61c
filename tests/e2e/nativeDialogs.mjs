// The app's native dialogs (GTK file choosers and message boxes), driven with keys as a user drives
// them and checked on what each dialog shows. Every scenario that answers a native dialog uses this.
//
//   import { dialogAppOptions, nativeDialogs } from './nativeDialogs.mjs';
//   await t.ownDisplay();                                   // keys go to the focused window
//   const { app, session, windowId } = await t.openApp(dialogAppOptions);
//   const dialogs = nativeDialogs(t, app, windowId);
//   // ... click the page's button that opens a dialog, then one of:
//   await dialogs.save('/tmp/x/out.json');   // types the path into the save dialog, saves
//   await dialogs.open('/tmp/x/in.json');    // types the path into the open dialog, opens
//   await dialogs.accept();                  // accepts the file chooser as shown (its default name)
//   await dialogs.cancel();                  // Escape: closes a dialog unanswered
//   await dialogs.press('Yes');              // a message box button, by its mnemonic (Alt+Y)
//   await dialogs.press('OK', { key: 'Return' });  // ... or by a key, once that button has the focus
//   const shown = await dialogs.shown();     // { window, kind, title, message, field, buttons }
//
// Each call waits for the one dialog of the app, then for it to take keys; each answering call
// returns once the dialog has closed. `save`, `open` and `accept` take `{ screenshot: name }` for a
// screenshot of the display just before accepting.
//
// How a dialog is seen: its accessibility tree (AT-SPI, read by nativeDialogs.py), which says
// whether the dialog has the keyboard, which widget has the focus and is on screen, what the path
// field holds and whether the accept button is enabled. A key is sent only to a dialog that can
// take it, and a path is accepted only once the chooser shows it whole and enables its accept
// button: GTK drops keys sent to a widget that is focused but not yet on screen, so a busy app that
// handles Ctrl+L and the first typed characters in one go loses those characters. A dialog that
// doesn't do what its keys ask fails the scenario with what it shows, never retried.

import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

const readerScript = fileURLToPath(new URL('./nativeDialogs.py', import.meta.url));
// Debian's own interpreter carries python3-gi, whatever python3 comes first in PATH.
const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const defaultTimeoutMs = 30_000;
const dialogRoles = new Set(['file chooser', 'alert', 'dialog']);

/** Options for `t.openApp` or `t.launch`: the app publishes its widgets on the accessibility bus. */
export const dialogAppOptions = Object.freeze({ env: Object.freeze({ NO_AT_BRIDGE: undefined }) });

/** The native dialogs of `app`, whose main window is `mainWindow` (an X window id). */
export function nativeDialogs(t, app, mainWindow, options) {
  return new NativeDialogs(t, app, mainWindow, options);
}

class NativeDialogs {
  #t;
  #app;
  #mainWindow;
  #timeoutMs;
  #reader = null;

  constructor(t, app, mainWindow, { timeoutMs = defaultTimeoutMs } = {}) {
    this.#t = t;
    this.#app = app;
    this.#mainWindow = mainWindow;
    this.#timeoutMs = timeoutMs;
  }

  /** Waits for a dialog (of `kind` "save", "open" or "message", when given) ready for keys; describes it. */
  async shown(kind) {
    const dialog = await this.#ready(kind);
    return {
      window: dialog.window,
      kind: dialog.kind,
      title: await this.#t.windowName(dialog.window),
      message: dialog.kind === 'message' ? dialog.labels.join('\n') : null,
      field: pathField(dialog)?.text ?? null,
      buttons: dialog.buttons.map((button) => button.name),
    };
  }

  /** Types `filePath` into the save dialog and saves. */
  async save(filePath, { screenshot } = {}) {
    await this.#choose('save', filePath, screenshot);
  }

  /** Types `filePath` into the open dialog and opens it. */
  async open(filePath, { screenshot } = {}) {
    await this.#choose('open', filePath, screenshot);
  }

  /** Accepts the file chooser as it shows, such as the save dialog with its default name. */
  async accept({ screenshot } = {}) {
    const dialog = await this.#ready();
    if (dialog.kind === 'message')
      throw new Error(`accept() is for a file chooser; the app shows ${describe(dialog)}`);
    await this.#acceptShown(dialog, screenshot);
  }

  /** Closes the dialog unanswered with Escape, as it was shown. */
  async cancel() {
    const dialog = await this.#ready();
    await this.#keys(dialog, 'key', '--clearmodifiers', 'Escape');
    await this.#closed(dialog, 'Escape');
  }

  /**
   * Presses a message box button by its label: with its mnemonic, or with `key` (such as "Return"),
   * which must then go to that button.
   */
  async press(label, { key } = {}) {
    const dialog = await this.#ready('message');
    const button = dialog.buttons.find((candidate) => candidate.name === label);
    if (!button || !button.enabled)
      throw new Error(`no enabled button "${label}" in ${describe(dialog)}`);
    if (key) {
      const focused = dialog.buttons.find((candidate) => candidate.focused);
      if (focused !== button)
        throw new Error(`${key} would go to ${focused ? `"${focused.name}"` : 'no button'}, not "${label}", in ${describe(dialog)}`);
      await this.#keys(dialog, 'key', '--clearmodifiers', key);
    } else {
      const mnemonic = xdotoolKeys(button.keys);
      if (!mnemonic)
        throw new Error(`the button "${label}" has no mnemonic in ${describe(dialog)}`);
      await this.#keys(dialog, 'key', '--clearmodifiers', mnemonic);
    }
    await this.#closed(dialog, `"${label}"`);
  }

  async #choose(kind, filePath, screenshot) {
    let dialog = await this.#ready(kind);
    if (!pathField(dialog)?.focused) {
      // The open dialog starts on its file list; Ctrl+L brings up its location field.
      await this.#keys(dialog, 'key', '--clearmodifiers', 'ctrl+l');
      dialog = await this.#waitShows(dialog, 'its path field to take keys', (shown) => {
        const field = pathField(shown);
        return field?.focused && shown.focused?.showing;
      });
    }
    await this.#keys(dialog, 'key', '--clearmodifiers', 'ctrl+a', 'type', '--delay', '10', filePath);
    dialog = await this.#waitShows(dialog, `its path field to show ${filePath}`, (shown) => pathField(shown)?.text === filePath);
    await this.#acceptShown(dialog, screenshot);
  }

  async #acceptShown(dialog, screenshot) {
    const accept = acceptButton(dialog);
    if (!accept)
      throw new Error(`no accept button in ${describe(dialog)}`);
    // The chooser enables its accept button once it has checked what the field holds.
    dialog = await this.#waitShows(dialog, `its "${accept.name}" button to be enabled`,
      (shown) => acceptButton(shown)?.enabled);
    if (screenshot)
      await this.#t.screenshotDisplay(screenshot);
    // Return in the field, or on the file list, activates the chooser's default button.
    await this.#keys(dialog, 'key', '--clearmodifiers', 'Return');
    await this.#closed(dialog, `"${accept.name}"`);
  }

  /** Waits for the app's one dialog, gives it the keyboard, and waits until its focused widget is on screen. */
  async #ready(kind) {
    const found = await this.#t.waitFor(`a native ${kind ?? ''} dialog`.replace('  ', ' '), async () => {
      const windows = (await this.#t.visibleWindows(this.#app)).filter((id) => id !== this.#mainWindow);
      if (windows.length !== 1)
        return null;
      const dialogs = await this.#dialogs();
      return dialogs.length === 1 ? { ...dialogs[0], window: windows[0] } : null;
    }, { timeoutMs: this.#timeoutMs });
    if (kind && found.kind !== kind)
      throw new Error(`expected a ${kind} dialog; the app shows ${describe(found)}`);
    await this.#t.xdotool('windowfocus', '--sync', found.window);
    return this.#waitShows(found, 'it to take keys', (shown) => shown.active && shown.focused?.showing);
  }

  /** Waits until the dialog shows what `predicate` looks for; answers what it showed then. */
  async #waitShows(dialog, what, predicate) {
    let last = dialog;
    try {
      return await this.#t.waitFor(`the ${dialog.kind} dialog: ${what}`, async () => {
        const dialogs = await this.#dialogs();
        if (dialogs.length !== 1)
          throw new Error(`the app shows ${dialogs.length} dialogs: ${dialogs.map(describe).join('; ')}`);
        last = { ...dialogs[0], window: dialog.window };
        return predicate(last) ? last : null;
      }, { timeoutMs: this.#timeoutMs });
    } catch (error) {
      throw new Error(`${error.message}; it shows ${describe(last)}`);
    }
  }

  /** Waits until the dialog has gone, then gives the keyboard back to the main window as a window manager would. */
  async #closed(dialog, how) {
    try {
      await this.#t.waitFor(`the ${dialog.kind} dialog to close after ${how}`,
        async () => !(await this.#t.visibleWindows(this.#app)).includes(dialog.window), { timeoutMs: this.#timeoutMs });
    } catch (error) {
      const dialogs = await this.#dialogs().catch((readError) => [{ error: readError.message }]);
      throw new Error(`${error.message}; the app shows ${dialogs.map(describe).join('; ') || 'no dialog'}`);
    }
    await this.#t.xdotool('windowfocus', '--sync', this.#mainWindow);
  }

  async #keys(dialog, ...args) {
    await this.#t.xdotool('windowfocus', '--sync', dialog.window, ...args);
  }

  /** The app's dialogs on screen, as their accessibility tree shows them. */
  async #dialogs() {
    const windows = await this.#read();
    // Popups such as a field's completions are windows too, but no dialogs.
    return windows.filter((window) => dialogRoles.has(window.role) && window.showing)
      .map((window) => ({ ...window, kind: kindOf(window) }));
  }

  #read() {
    this.#reader ??= new TreeReader(this.#t);
    return this.#reader.read(this.#app.pid);
  }
}

/** One nativeDialogs.py process for the scenario; one question at a time. */
class TreeReader {
  #process;
  #lines;
  #stderr = '';
  #queue = Promise.resolve();
  #broken = null;

  constructor(t) {
    this.#process = spawn(python, [readerScript], { env: t.env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.#process.stderr.on('data', (chunk) => { this.#stderr += chunk; });
    this.#process.on('error', (error) => { this.#broken ??= error; });
    this.#lines = readline.createInterface({ input: this.#process.stdout })[Symbol.asyncIterator]();
    t.defer(() => this.#stop());
  }

  read(pid) {
    const answer = this.#queue.then(() => this.#ask(pid));
    this.#queue = answer.catch(() => {});
    return answer;
  }

  async #ask(pid) {
    if (this.#broken)
      throw this.#broken;
    this.#process.stdin.write(`${JSON.stringify({ pid })}\n`);
    const line = await this.#lines.next();
    if (line.done) {
      this.#broken = new Error(`nativeDialogs.py ended: ${this.#stderr.trim() || 'no output'} ` +
        '(it needs python3-gi, gir1.2-atspi-2.0 and at-spi2-core; scripts/install-deps.sh installs them)');
      throw this.#broken;
    }
    const answer = JSON.parse(line.value);
    if (!answer.ok)
      throw new Error(`reading the accessibility tree: ${answer.error}`);
    return answer.windows;
  }

  async #stop() {
    if (this.#process.exitCode !== null || this.#process.signalCode !== null)
      return;
    const ended = new Promise((resolve) => this.#process.once('exit', resolve));
    this.#process.stdin.end();
    this.#process.kill('SIGTERM');
    await ended;
  }
}

function kindOf(window) {
  if (window.role !== 'file chooser')
    return 'message';
  const accept = acceptButton(window);
  return accept?.name === 'Save' ? 'save' : accept?.name === 'Open' ? 'open' : 'file chooser';
}

/** The chooser's default button: Save or Open. */
function acceptButton(window) {
  return window.buttons.find((button) => button.default) ?? null;
}

/** Where a path is typed: the focused field, else the only one (the save dialog's name). */
function pathField(window) {
  return window.fields.find((field) => field.focused) ?? (window.fields.length === 1 ? window.fields[0] : null);
}

/** "<Alt>y", as the accessibility tree gives a mnemonic, in xdotool's words: "alt+y". */
function xdotoolKeys(binding) {
  const match = /^((?:<\w+>)+)(\S+)$/.exec(binding ?? '');
  if (!match)
    return null;
  const modifiers = [...match[1].matchAll(/<(\w+)>/g)].map((part) => part[1].toLowerCase());
  return [...modifiers, match[2]].join('+');
}

function describe(window) {
  if (window.error)
    return `(unreadable: ${window.error})`;
  const parts = [`a ${window.kind ?? window.role}${window.active ? '' : ' (without the keyboard)'}`];
  for (const field of window.fields ?? [])
    parts.push(`field ${JSON.stringify(field.text)}${field.focused ? ' (focused)' : ''}`);
  const labels = (window.labels ?? []).filter(Boolean);
  if (window.kind === 'message' && labels.length)
    parts.push(`text ${JSON.stringify(labels.join(' '))}`);
  if (window.buttons?.length)
    parts.push(`buttons ${window.buttons.map((b) => `${b.name}${b.enabled ? '' : ' (disabled)'}${b.focused ? ' (focused)' : ''}`).join(', ')}`);
  if (window.focused)
    parts.push(`focus on ${window.focused.role}${window.focused.name ? ` "${window.focused.name}"` : ''}${window.focused.showing ? '' : ' (not on screen yet)'}`);
  return parts.join(', ');
}
