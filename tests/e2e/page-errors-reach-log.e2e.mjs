// What goes wrong in the page reaches velmora.log as ERROR lines of [webview]: an uncaught error
// with its stack, unhandled rejections (a string rejection, the way a failed native command
// rejects, with the fixed sentence instead), URL credentials masked, and a long text cut at 4,000
// characters without leaving half a character behind.
import assert from 'node:assert/strict';

const backendSentence = 'a backend command failed and nothing handled it (its error is logged by the backend)';
// The logged text starts "Uncaught error: Error: "; this many letters put an emoji across the cut.
const lettersBeforeEmoji = 4000 - 'Uncaught error: Error: '.length - 1;

export default {
  title: 'uncaught errors and unhandled rejections of the page reach the log as [webview] ERROR lines, masked and cut whole',
  timeoutMs: 90_000,
  async run(t) {
    const { app, session } = await t.openApp();
    await t.waitFor('the frame', () => session.execute('return document.querySelector("[data-slot=app-frame]") !== null;'));

    // Thrown from inline scripts of the page itself, as the interface's own code would.
    await session.execute(`
      const run = (code) => {
        const script = document.createElement('script');
        script.textContent = code;
        document.body.append(script);
      };
      run('setTimeout(() => { throw new Error("e2e uncaught while calling amqp://guest:s3cret@broker:5672/"); })');
      run('Promise.reject({ e2e: "object rejection" })');
      run('Promise.reject("not found: connection profile e2e")');
      run('setTimeout(() => { throw new Error("a".repeat(${lettersBeforeEmoji}) + "\\u{1F600}" + "b".repeat(2000)); })');
      return true;`);

    const uncaught = await t.waitForLogLine('of the uncaught error', (line) => line.message.startsWith('Uncaught error: Error: e2e uncaught'));
    t.note(`uncaught: ${uncaught.message.split('\n')[0]}`);
    assert.deepEqual({ level: uncaught.level, target: uncaught.target }, { level: 'ERROR', target: 'webview' });
    assert.equal(uncaught.message.split('\n')[0], 'Uncaught error: Error: e2e uncaught while calling amqp://***@broker:5672/');

    const object = await t.waitForLogLine('of the object rejection', (line) => line.message.startsWith('Unhandled promise rejection: {'));
    assert.deepEqual({ level: object.level, target: object.target, message: object.message },
      { level: 'ERROR', target: 'webview', message: 'Unhandled promise rejection: {"e2e":"object rejection"}' });
    const string = await t.waitForLogLine('of the string rejection', (line) => line.message.startsWith(`Unhandled promise rejection: ${backendSentence}`));
    assert.equal(string.message, `Unhandled promise rejection: ${backendSentence}`);

    const long = await t.waitForLogLine('of the long error', (line) => line.message.startsWith('Uncaught error: Error: aaa'));
    assert.equal(long.message, `Uncaught error: Error: ${'a'.repeat(lettersBeforeEmoji)}`, 'cut before the emoji, not through it');

    const lines = await t.logLines();
    assert.deepEqual(lines.filter((line) => line.includes('s3cret')), [], 'the password is nowhere in the log');
    assert.deepEqual(lines.filter((line) => line.includes('not found: connection profile e2e')), [], 'a string rejection is not logged twice');
    assert.deepEqual(lines.filter((line) => line.includes('\uFFFD')), [], 'no character was broken');
    assert.ok(app.running(), `the app still runs: ${JSON.stringify(app.exit)}`);
  },
};
