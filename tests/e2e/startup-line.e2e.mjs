// Start-up writes one line naming the version, the platform, the build kind and the log folder.
import assert from 'node:assert/strict';

const startupLine = /^Velmora 0\.1\.0 starting on linux x86_64 \((\S+) build\); logs in (.+)$/;

export default {
  title: 'the start-up line "Velmora 0.1.0 starting on linux x86_64 (... build); logs in <log folder>"',
  timeoutMs: 90_000,
  async run(t) {
    const app = await t.launch();
    const line = await t.waitForLogLine('of start-up', (parsed) => parsed.message.startsWith('Velmora 0.1.0 starting'));
    t.note(`start-up line: ${line.message}`);
    assert.equal(line.level, 'INFO');
    assert.equal(line.target, 'logging');
    const match = startupLine.exec(line.message);
    assert.ok(match, `"${line.message}" reads "Velmora 0.1.0 starting on linux x86_64 (... build); logs in ..."`);
    assert.equal(match[2], t.logDir);
    const count = (await t.logLines()).filter((text) => text.includes('Velmora 0.1.0 starting on')).length;
    assert.equal(count, 1, 'written once');

    // A well-behaved end, so the log is complete in the artefacts.
    const windowId = await t.waitVisible(app);
    await t.closeWindow(windowId);
    await t.within(30_000, 'end of the process after closing its window', app.exited);
  },
};
