// The Feature flags section against the run's broker: every flag the broker lists is shown, none of
// them (all enabled on this broker) offers Enable, and the deprecated features are an empty list, since
// this broker doesn't have that endpoint. A screenshot keeps the section.
import assert from 'node:assert/strict';

import { connectProfile, managementApi, openAdmin, pageDriver, requirePeer } from './support/admin.mjs';

export default {
  title: 'the feature flags are listed as the broker has them, without Enable for enabled flags, and the missing deprecated features as an empty list',
  timeoutMs: 150_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const flags = (await managementApi(peer).get('feature-flags')).json;
    assert.ok(flags.length > 0);

    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    await connectProfile(t, session, peer, { name: 'Admin flags' });
    await openAdmin(t, session, 'Admin flags', 'Feature flags');
    const rows = await page.waitRows('Feature flags', (shown) => shown.length === flags.length, 'every flag');
    assert.deepEqual(rows.map((row) => row[1]), flags.map((flag) => flag.name).sort());
    for (const row of rows)
      assert.equal(row[2], flags.find((flag) => flag.name === row[1]).state);
    assert.equal(await session.execute('return [...document.querySelectorAll("[role=grid] button")].filter((b) => b.textContent === "Enable").length;'), 0,
      'no enabled flag offers Enable');
    await page.waitInspector('Feature flag', rows[0][1]);
    await t.screenshot(session, 'feature-flags');

    await page.click('Deprecated features 0');
    await page.waitText('the empty deprecated list', '[data-section=flags] [data-slot=admin-section]', (text) => text.includes('This broker lists no deprecated features.'));
  },
};
