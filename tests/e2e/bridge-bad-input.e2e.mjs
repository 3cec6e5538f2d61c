// Bridge calls the page makes badly are answered with 400 and a text saying what is wrong: a body
// that is not JSON, a JSON body that is not an object, a call that is not a POST, a body nested
// deeper than the reader takes. None of them harms the app: a proper call still answers afterwards.
import assert from 'node:assert/strict';

// A raw call to the bridge, answering the status, the content type and the body's text.
const fetchScript = `
  const [path, method, body, done] = arguments;
  fetch('app://localhost' + path, body === null ? { method } : { method, body }).then(
    async (response) => done({ status: response.status, type: response.headers.get('Content-Type'), text: await response.text() }),
    (error) => done({ failed: String(error && error.message || error) }));`;

export default {
  title: 'malformed bridge calls are answered 400 with a clear text, and the app keeps answering',
  timeoutMs: 90_000,
  async run(t) {
    const app = await t.launch({ automation: true });
    const session = await t.attach(app);
    await t.waitVisible(app);
    await t.waitFor('the page bridge', () => session.execute('return typeof window.__velmora__?.invoke === "function";'));

    const call = async (what, { path = '/__ipc/read_text_file', method = 'POST', body = null } = {}) => {
      const answer = await session.executeAsync(fetchScript, [path, method, body]);
      t.note(`${what}: ${JSON.stringify(answer).slice(0, 300)}`);
      assert.equal(answer.failed, undefined, `${what}: the call got an answer`);
      assert.equal(answer.status, 400, `${what}: status`);
      assert.equal(answer.type, 'application/json', `${what}: content type`);
      return JSON.parse(answer.text);
    };

    assert.equal(await call('a body that is not JSON', { body: '{not json' }),
      'invalid arguments for command read_text_file: key must be a string at line 1 column 2');
    assert.equal(await call('a JSON array', { body: '["/etc/hostname"]' }),
      'invalid arguments for command read_text_file: expected a JSON object');
    assert.equal(await call('a JSON string', { body: '"/etc/hostname"' }),
      'invalid arguments for command read_text_file: expected a JSON object');
    assert.equal(await call('a GET', { method: 'GET' }), 'command read_text_file must be called with POST');
    assert.equal(await call('a PUT', { method: 'PUT', body: '{}' }), 'command read_text_file must be called with POST');
    assert.equal(await call('no command name', { path: '/__ipc/', body: '{}' }), 'the call names no command');

    // Far deeper than any real call: refused by the reader's nesting limit, with no stack to exhaust.
    const depth = 200_000;
    const arrays = await call('deeply nested arrays', { body: '['.repeat(depth) + ']'.repeat(depth) });
    assert.match(arrays, /^invalid arguments for command read_text_file: recursion limit exceeded at line 1 column \d+$/);
    const objects = await call('deeply nested objects', { body: '{"a":'.repeat(depth) + '1' + '}'.repeat(depth) });
    assert.match(objects, /^invalid arguments for command read_text_file: recursion limit exceeded at line 1 column \d+$/);
    // A shell command's bad body is refused the same way, before the command runs.
    assert.equal(await call('a shell command with a broken body', { path: '/__ipc/plugin%3Awindow%7Cis_maximized', body: '{"label":' }),
      'invalid arguments for command plugin:window|is_maximized: EOF while parsing a value at line 1 column 9');

    assert.ok(app.running(), `the app is still running: ${JSON.stringify(app.exit)}`);
    assert.deepEqual(await t.invoke(session, 'plugin:window|is_maximized', { label: 'main' }), { ok: true, value: false });
    assert.deepEqual(await t.invoke(session, 'plugin:log|log', { level: 3, message: 'e2e bridge still answers' }), { ok: true, value: null });
    await t.waitForLogLine('written after the bad calls', (line) => line.message === 'e2e bridge still answers');
    const panics = (await t.logLines()).filter((line) => line.includes('panic in thread'));
    assert.deepEqual(panics, []);
    await t.screenshot(session, 'after-bad-calls');
  },
};
