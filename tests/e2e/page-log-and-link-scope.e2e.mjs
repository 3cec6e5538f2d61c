// What the page sends through the shell's log command reaches velmora.log under the shown target
// "webview" when its level is Info or above, and not below; a record the shell can't read is refused
// with an argument error. The link opener refuses anything outside http, https, mailto and tel, and
// hands a link it takes to the desktop's default handler, here a small script that only writes the
// link down.
import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';

const levels = { trace: 1, debug: 2, info: 3, warn: 4, error: 5 };

// A desktop entry that is the default handler of web links in the scenario's own XDG folders.
async function installLinkRecorder(t) {
  const record = path.join(t.root, 'opened-links.txt');
  const script = path.join(t.root, 'record-link.sh');
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  await chmod(script, 0o755);
  const applications = path.join(t.xdg.XDG_DATA_HOME, 'applications');
  await mkdir(applications, { recursive: true });
  await writeFile(path.join(applications, 'velmora-e2e-link-recorder.desktop'), [
    '[Desktop Entry]',
    'Type=Application',
    'Name=Link recorder',
    `Exec=${script} %u`,
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
    'NoDisplay=true',
    '',
  ].join('\n'));
  await writeFile(path.join(t.xdg.XDG_CONFIG_HOME, 'mimeapps.list'), [
    '[Default Applications]',
    'x-scheme-handler/http=velmora-e2e-link-recorder.desktop',
    'x-scheme-handler/https=velmora-e2e-link-recorder.desktop',
    '',
  ].join('\n'));
  return record;
}

export default {
  title: 'page log records at Info and above reach velmora.log as [webview], lower ones do not; the opener keeps to its scope',
  timeoutMs: 90_000,
  async run(t) {
    const recorded = await installLinkRecorder(t);
    const app = await t.launch({ automation: true });
    const session = await t.attach(app);
    await t.waitVisible(app);
    await t.waitFor('the page bridge', () => session.execute('return typeof window.__velmora__?.invoke === "function";'));

    // Each message is unique to its call, so a line can be told apart from any other.
    const log = async (level, message, extra = {}) => {
      const outcome = await t.invoke(session, 'plugin:log|log', { level: levels[level], message, ...extra });
      t.note(`log at ${level}: ${JSON.stringify(outcome)}`);
      return outcome;
    };
    assert.deepEqual(await log('info', 'e2e page record at info'), { ok: true, value: null });
    assert.deepEqual(await log('info', 'e2e page record with a location', { location: 'views::queues', file: 'queues.tsx', line: 12 }),
      { ok: true, value: null });
    assert.deepEqual(await log('debug', 'e2e page record at debug'), { ok: true, value: null });
    assert.deepEqual(await log('trace', 'e2e page record at trace'), { ok: true, value: null });
    assert.deepEqual(await log('warn', 'e2e page record at warn'), { ok: true, value: null });

    const info = await t.waitForLogLine('of the Info record', (line) => line.message === 'e2e page record at info');
    assert.deepEqual({ level: info.level, target: info.target }, { level: 'INFO', target: 'webview' });
    const located = await t.waitForLogLine('of the record with a location', (line) => line.message === 'e2e page record with a location');
    assert.deepEqual({ level: located.level, target: located.target }, { level: 'INFO', target: 'webview' });
    // Lines are written in the order of the calls: once the Warn record is there, the two below Info
    // would be too.
    const warn = await t.waitForLogLine('of the Warn record', (line) => line.message === 'e2e page record at warn');
    assert.deepEqual({ level: warn.level, target: warn.target }, { level: 'WARN', target: 'webview' });
    const lines = await t.logLines();
    assert.deepEqual(lines.filter((line) => line.includes('e2e page record at debug') || line.includes('e2e page record at trace')), [],
      'records below Info are not written');
    assert.equal(lines.filter((line) => line.endsWith('[webview] e2e page record at info')).length, 1, 'the Info record is written once');

    // Records the shell can't read are refused, and nothing of them is written.
    const loud = await log('info', 'e2e page record at a loud level', { level: 'loud' });
    assert.deepEqual(loud, { ok: false, error: 'invalid args `level` for command `plugin:log|log`: expected a level from 1 (trace) to 5 (error)' });
    assert.deepEqual(await log('info', 'e2e page record at level 9', { level: 9 }),
      { ok: false, error: 'invalid args `level` for command `plugin:log|log`: expected a level from 1 (trace) to 5 (error)' });
    assert.deepEqual(await t.invoke(session, 'plugin:log|log', { level: 3 }),
      { ok: false, error: 'command plugin:log|log missing required key message' });
    assert.deepEqual(await log('info', 'e2e page record after the refusals'), { ok: true, value: null });
    await t.waitForLogLine('of the record after the refusals', (line) => line.message === 'e2e page record after the refusals');
    assert.deepEqual((await t.logLines()).filter((line) => line.includes('loud level') || line.includes('level 9')), []);

    // The opener: outside its scope, refused with the link named.
    for (const url of ['file:///etc/passwd', 'javascript:alert(document.domain)', 'app://localhost/index.html', 'ftp://127.0.0.1/file']) {
      const refused = await t.invoke(session, 'plugin:opener|open_url', { url });
      t.note(`open_url ${url}: ${JSON.stringify(refused)}`);
      assert.deepEqual(refused, { ok: false, error: `not allowed to open ${url}` });
    }
    assert.deepEqual(await t.invoke(session, 'plugin:opener|open_url', {}),
      { ok: false, error: 'command plugin:opener|open_url missing required key url' });

    // Inside it: handed to the default handler, which records the link and opens nothing.
    const link = 'https://velmora.invalid/docs?from=e2e';
    const opened = await t.invoke(session, 'plugin:opener|open_url', { url: link });
    t.note(`open_url ${link}: ${JSON.stringify(opened)}`);
    assert.deepEqual(opened, { ok: true, value: null });
    const written = await t.waitFor('the default handler to record the link', async () => {
      try {
        return await readFile(recorded, 'utf8');
      } catch {
        return null;
      }
    });
    assert.equal(written, `${link}\n`);

    assert.ok(app.running(), `the app is still running: ${JSON.stringify(app.exit)}`);
    await t.screenshot(session, 'after-page-calls');
  },
};
