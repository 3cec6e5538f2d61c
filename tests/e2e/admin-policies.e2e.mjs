// Policies against the run's broker, in a vhost of the scenario's own: a guided max-length of 100 on
// "^pol-" is previewed on exactly the matching queues, reaches them as a number and caps a queue at 100
// of 150 messages; an operator policy (only its nine keys offered) becomes their operator policy; a
// pattern the page can't compile saves and the inspector says it can't preview it; bad input stops in
// the form or shows the broker's refusal with nothing stored; a delete waits for the typed name.
import assert from 'node:assert/strict';

import { connectProfile, managementApi, openAdmin, pageDriver, requirePeer, uniqueName } from './support/admin.mjs';
import { addSetting, pressRowWith, publishToQueue, scenarioVhost, selectOptions } from './support/adminTopology.mjs';

export default {
  title: 'a guided max-length policy caps the queues it previews, an operator policy and a caseless pattern save, bad input is refused, and a delete waits for the typed name',
  timeoutMs: 300_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = uniqueName('e2e-pol');
    const encoded = await scenarioVhost(t, api, peer, vhost);
    for (const queue of ['pol-a', 'pol-b', 'other'])
      assert.equal((await api.put(`queues/${encoded}/${queue}`, { durable: true, arguments: { 'x-queue-type': 'classic' } })).status, 201);

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    await connectProfile(t, session, peer, { name: 'Policies production', environment: 'production' });
    await openAdmin(t, session, 'Policies production', 'Policies');
    await page.type('Filter by name, vhost or pattern', vhost);
    const toolbar = '[data-section=policies] [data-slot=view-toolbar]';
    const dialog = '[role=dialog]';

    const newPolicy = async (button, title, name, pattern) => {
      await page.click(button, toolbar);
      await page.waitDialog(`the ${title} dialog`, (seen) => seen.title === title);
      await page.type('Name', name, dialog);
      await page.choose('Virtual host', vhost, dialog);
      await page.type('Pattern', pattern, dialog);
    };

    // A guided max-length of 100, shown in both editors.
    await newPolicy('New policy', 'New policy', 'pol-limit', '^pol-');
    await addSetting(t, session, page, 'max-length');
    await page.type('max-length', '100', dialog);
    await t.screenshot(session, 'policy-guided-editor');
    await page.click('JSON', dialog);
    await t.waitFor('the definition as JSON', () => session.execute(
      'return document.querySelector("[aria-label=\\"Definition JSON\\"]")?.value === arguments[0];', ['{\n  "max-length": 100\n}']));
    await t.screenshot(session, 'policy-json-editor');
    await page.click('Settings', dialog);
    await page.click('Create policy', dialog);
    await page.dialogClosed();
    const stored = (await api.get(`policies/${encoded}/pol-limit`)).json;
    assert.deepEqual(stored.definition, { 'max-length': 100 });
    assert.equal(stored.pattern, '^pol-');

    // The preview lists exactly the matching queues; the broker applies the policy to them.
    await pressRowWith(t, session, 'Policies', 'pol-limit');
    const preview = await page.waitText('the preview', '[aria-label=Policy] [aria-label="Applies to"]', (text) => text.includes('Applies to · 2'));
    const listed = await session.execute('return [...document.querySelectorAll("[aria-label=Policy] [aria-label=\\"Matching objects\\"] li")].map((li) => li.textContent.trim());');
    assert.deepEqual(listed.sort(), ['pol-a', 'pol-b'], preview);
    await t.screenshot(session, 'policy-preview');
    for (const queue of ['pol-a', 'pol-b']) {
      await t.waitFor(`the policy on ${queue}`, async () => {
        const seen = (await api.get(`queues/${encoded}/${queue}`)).json;
        return seen?.policy === 'pol-limit' && JSON.stringify(seen.effective_policy_definition) === '{"max-length":100}';
      });
    }
    assert.notEqual((await api.get(`queues/${encoded}/other`)).json.policy, 'pol-limit');
    await publishToQueue(api, vhost, 'pol-a', 150);
    await t.waitFor('pol-a to hold 100 of 150 messages', async () => (await api.get(`queues/${encoded}/pol-a`)).json?.messages === 100, { timeoutMs: 60_000 });

    // An operator policy: only the nine operator keys are offered.
    await page.click('Operator policies', toolbar);
    await newPolicy('New operator policy', 'New operator policy', 'pol-op', '^pol-');
    const offered = await selectOptions(t, session, page, 'Add a setting', dialog);
    assert.deepEqual(offered, ['message-ttl', 'expires', 'max-length', 'max-length-bytes', 'max-in-memory-length', 'max-in-memory-bytes',
      'overflow', 'delivery-limit', 'target-group-size']);
    await addSetting(t, session, page, 'message-ttl');
    await page.type('message-ttl', '600000', dialog);
    await page.click('Create policy', dialog);
    await page.dialogClosed();
    for (const queue of ['pol-a', 'pol-b']) {
      await t.waitFor(`the operator policy on ${queue}`, async () => (await api.get(`queues/${encoded}/${queue}`)).json?.operator_policy === 'pol-op');
    }

    // A pattern the page can't compile: the warning shows, the broker takes it, the preview says so.
    await page.click('User policies', toolbar);
    await newPolicy('New policy', 'New policy', 'pol-caseless', '(?i)^pol-');
    await page.waitText('the pattern warning', dialog, (text) => text.includes('This does not look like a regular expression the browser can read; the broker decides.'));
    await addSetting(t, session, page, 'expires');
    await page.type('expires', '3600000', dialog);
    await page.type('Priority', '2', dialog);
    await page.click('Create policy', dialog);
    await page.dialogClosed();
    assert.equal((await api.get(`policies/${encoded}/pol-caseless`)).json.pattern, '(?i)^pol-');
    await pressRowWith(t, session, 'Policies', 'pol-caseless');
    await page.waitText('the preview that can\'t test it', '[aria-label=Policy] [aria-label="Applies to"]',
      (text) => text.includes('The pattern is not a regular expression this preview can test.'));

    // Bad input: stopped in the form, or refused by the broker, values kept and nothing stored.
    await newPolicy('New policy', 'New policy', 'pol-bad', '^pol-');
    await page.type('Priority', 'high', dialog);
    await addSetting(t, session, page, 'max-length');
    await page.type('max-length', 'abc', dialog);
    await page.click('Create policy', dialog);
    await page.waitDialog('the priority message', (seen) => seen.alert === 'Priority is a whole number.');
    await page.type('Priority', '0', dialog);
    await page.click('Create policy', dialog);
    let refused = await page.waitDialog('the broker\'s refusal of the text max-length', (seen) => seen.alert?.includes('is not a valid maximum length'));
    assert.match(refused.alert, /<<"abc">> is not a valid maximum length/);
    await page.type('max-length', '5', dialog);
    await page.type('Pattern', '^pol-[', dialog);
    await page.click('Create policy', dialog);
    refused = await page.waitDialog('the broker\'s refusal of the pattern', (seen) => seen.alert?.includes('pattern should be regular expression but is invalid'));
    assert.equal(await session.execute('return document.querySelector("[aria-label=\\"max-length\\"]").value;'), '5', 'the values stay');
    await page.click('JSON', dialog);
    await page.type('Definition JSON', '[1, 2]', dialog);
    await page.click('Settings', dialog);
    await page.waitDialog('the JSON message', (seen) => seen.alert === 'The definition must be a JSON object.');
    await page.keys('key', '--clearmodifiers', 'Escape');
    await page.dialogClosed();
    assert.equal((await api.get(`policies/${encoded}/pol-bad`)).status, 404, 'nothing was stored');

    // A typed delete.
    await pressRowWith(t, session, 'Policies', 'pol-limit');
    await page.waitText('pol-limit in the inspector', '[aria-label=Policy] header', (text) => text.includes('pol-limit'));
    await page.click('Delete policy', '[aria-label=Policy] header');
    let question = await page.waitDialog('the delete question', (seen) => seen.title === 'Delete policy pol-limit');
    assert.match(question.text, new RegExp(`Queues and exchanges in ${vhost} matching \\^pol- lose what this policy gave them, immediately\\.`));
    assert.equal(question.buttons['Delete policy'], false, 'the delete waits for the name');
    await page.keys('type', '--delay', '15', 'pol-limit');
    question = await page.waitDialog('the typed name to be accepted', (seen) => seen.buttons['Delete policy'] === true);
    await page.keys('key', '--clearmodifiers', 'Return');
    await page.dialogClosed();
    await t.waitFor('the policy to be gone', async () => (await api.get(`policies/${encoded}/pol-limit`)).status === 404);
    await page.waitRows('Policies', (rows) => !rows.some((row) => row.includes('pol-limit')), 'the policy to leave the table');
    await t.screenshot(session, 'policies');
  },
};
