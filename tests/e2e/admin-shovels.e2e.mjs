// Shovels on a production profile against the run's broker, in a vhost of the scenario's own: a
// shovel made in the form moves 50 messages between two queues, Restart gives it a new "since", a
// delete waits for the typed name, and a malformed URI with a password is refused with the password
// masked on screen and absent from the page, the log and the data folder.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';

import { connectProfile, managementApi, openAdmin, pageDriver, requirePeer, uniqueName } from './support/admin.mjs';
import { assertSecretNowhere, pressRowWith, publishToQueue, scenarioVhost } from './support/adminTopology.mjs';

const sinceScript = `
  const facts = document.querySelector('[aria-label=Shovel]');
  const label = facts && [...facts.querySelectorAll('dt')].find((element) => element.textContent.trim() === 'since');
  return label?.nextElementSibling?.textContent.trim() ?? null;`;

/** The broker's shovel timestamp, local time with an unpadded hour: "2026-12-18 0:59:35". */
function brokerTime(text) {
  const match = /^(\d{4}-\d{2}-\d{2}) (\d{1,2}):(\d{2}):(\d{2})$/.exec(text);
  assert.ok(match, `a since the scenario can read: ${text}`);
  const [, day, hour, minute, second] = match;
  return new Date(`${day}T${hour.padStart(2, '0')}:${minute}:${second}`).getTime();
}

export default {
  title: 'a shovel made in the form moves 50 messages, restarts with a new since, is deleted after its typed name, and a refused URI never shows its password',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = uniqueName('e2e-shovel');
    const encoded = await scenarioVhost(t, api, peer, vhost);
    for (const queue of ['sv-src', 'sv-dest'])
      assert.equal((await api.put(`queues/${encoded}/${queue}`, { durable: true })).status, 201);
    await publishToQueue(api, vhost, 'sv-src', 50);

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    await connectProfile(t, session, peer, { name: 'Shovels production', environment: 'production' });
    await openAdmin(t, session, 'Shovels production', 'Shovels');
    const toolbar = '[data-section=shovels] [data-slot=view-toolbar]';
    const dialog = '[role=dialog]';
    const source = '[role=dialog] [aria-label=Source]';
    const destination = '[role=dialog] [aria-label=Destination]';

    // The form, on this broker, queue to queue: "amqp://" alone is the default vhost, so both ends name
    // the scenario's own.
    const local = `amqp:///${encoded}`;
    await page.click('New shovel', toolbar);
    await page.waitDialog('the new-shovel dialog', (seen) => seen.title === 'New shovel');
    await page.type('Name', 'sv-move', dialog);
    await page.choose('Virtual host', vhost, dialog);
    await page.type('URI', local, source);
    await page.type('Queue', 'sv-src', source);
    await page.type('URI', local, destination);
    await page.type('Queue', 'sv-dest', destination);
    await t.screenshot(session, 'shovel-dialog');
    await page.click('Create shovel', dialog);
    await page.dialogClosed();
    assert.equal((await api.get(`parameters/shovel/${encoded}/sv-move`)).json.value['src-queue'], 'sv-src');
    await t.waitFor('the 50 messages to move', async () => {
      const [from, to] = await Promise.all(['sv-src', 'sv-dest'].map(async (queue) => (await api.get(`queues/${encoded}/${queue}`)).json));
      return from?.messages === 0 && to?.messages === 50;
    }, { timeoutMs: 60_000 });

    // The section opened on it; Restart gives it a new "since".
    await page.type('Filter by name, vhost or state', vhost);
    await pressRowWith(t, session, 'Shovels', 'sv-move');
    const before = await t.waitFor('the running shovel\'s since', async () => {
      const since = await session.execute(sinceScript);
      return since && since !== '–' ? since : null;
    });
    await t.screenshot(session, 'shovels');
    // The broker's timestamps are whole seconds: a restart within the same second would not show.
    const startedAt = brokerTime(before);
    await t.waitFor('a second past that since', () => Date.now() >= startedAt + 1000, { timeoutMs: 5_000 });
    await page.click('Restart', '[aria-label=Shovel] header');
    await t.waitFor('a new since', async () => {
      const since = await session.execute(sinceScript);
      return since && since !== '–' && since !== before;
    }, { timeoutMs: 30_000 });

    // A malformed URI with a password: refused, masked, and the password nowhere.
    const secret = `sh-${randomBytes(8).toString('hex')}`;
    const malformed = `amqp://bob:${secret}@localhost:notaport`;
    await page.click('New shovel', toolbar);
    await page.waitDialog('the new-shovel dialog', (seen) => seen.title === 'New shovel');
    await page.type('Name', 'sv-bad', dialog);
    await page.choose('Virtual host', vhost, dialog);
    await page.type('URI', malformed, source);
    await page.type('Queue', 'sv-src', source);
    await page.click('Create shovel', dialog);
    const refused = await page.waitDialog('the refusal', (seen) => seen.alert?.includes('not a valid URI'));
    assert.ok(refused.alert.includes('"amqp://bob:***@localhost:notaport" not a valid URI'), refused.alert);
    await session.execute('document.querySelector("[role=dialog] [role=alert]").scrollIntoView();');
    await t.screenshot(session, 'shovel-refused-uri');
    await page.keys('key', '--clearmodifiers', 'Escape');
    await page.dialogClosed();
    assert.equal((await api.get(`parameters/shovel/${encoded}/sv-bad`)).status, 404);
    await assertSecretNowhere(t, session, secret);

    // A typed delete.
    await page.click('Delete shovel', '[aria-label=Shovel] header');
    let question = await page.waitDialog('the delete question', (seen) => seen.title === 'Delete shovel sv-move');
    assert.match(question.text, new RegExp(`sv-move in ${vhost} stops moving messages and is removed\\.`));
    assert.equal(question.buttons['Delete shovel'], false, 'the delete waits for the name');
    await page.keys('type', '--delay', '15', 'sv-move');
    question = await page.waitDialog('the typed name to be accepted', (seen) => seen.buttons['Delete shovel'] === true);
    await page.keys('key', '--clearmodifiers', 'Return');
    await page.dialogClosed();
    await t.waitFor('the shovel to be gone', async () => (await api.get(`parameters/shovel/${encoded}/sv-move`)).status === 404);
    await page.waitRows('Shovels', (rows) => !rows.some((row) => row.includes('sv-move')), 'the shovel to leave the table');
  },
};
