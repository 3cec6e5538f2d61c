// A read-only profile in the admin views against the run's broker: every write control of Users,
// Limits, Policies, Federation, Shovels and Definitions is disabled with "This connection is read-only",
// and a change forced through the page's bridge is refused by the native side before it reaches the
// broker.
import assert from 'node:assert/strict';

import { connectProfile, managementApi, openAdmin, pageDriver, requirePeer, uniqueName } from './support/admin.mjs';

// The write controls of the admin view on screen, with whether each is disabled and its tooltip.
const writeControlsScript = `
  const view = document.querySelector('[data-slot=admin-view][data-section="' + arguments[0] + '"]');
  const names = new Set(arguments[1]);
  const label = (element) => (element.getAttribute('aria-label') ?? element.textContent).trim();
  return [...view.querySelectorAll('button, input:not([type=search])')]
    .filter((element) => element.tagName === 'INPUT' || names.has(label(element)))
    .map((element) => ({ name: label(element) || element.getAttribute('aria-label'), disabled: element.disabled, title: element.title }));`;

export default {
  title: 'on a read-only profile every admin write control is disabled with its tooltip, and a change forced through the bridge is refused before it reaches the broker',
  timeoutMs: 150_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = uniqueName('e2e-read-only');
    t.defer(() => api.del(`vhosts/${vhost}`));

    const { session, windowId } = await t.openApp();
    const page = pageDriver(t, session, windowId);
    const id = await connectProfile(t, session, peer, { name: 'Admin read-only', readOnly: true });

    await openAdmin(t, session, 'Admin read-only', 'Users');
    // Other scenarios' users come and go on the shared broker: the session's own stays.
    await page.pressRow('Users', peer.user);
    await page.waitInspector('User', peer.user);
    const users = await session.execute(writeControlsScript, ['users', [
      'New user', 'Delete', 'administrator', 'monitoring', 'Change password', 'Set password', 'Remove password', 'Grant', 'Set', 'Clear',
    ]]);
    assert.ok(users.some((control) => control.name === 'New user'));
    assert.ok(users.some((control) => control.name === 'Delete'));
    assert.ok(users.some((control) => control.name === 'Change password'));
    assert.deepEqual(users.filter((control) => !control.disabled), [], 'every write control of Users is disabled');
    assert.deepEqual(users.filter((control) => control.title !== 'This connection is read-only').map((control) => control.name), [],
      'every one says why');

    await openAdmin(t, session, 'Admin read-only', 'Limits');
    await page.waitText('the Limits section', '[data-section=limits] [data-slot=view-toolbar]', (text) => text.includes('Limits'));
    const limits = await session.execute(writeControlsScript, ['limits', ['New limit', 'Set', 'Clear']]);
    assert.ok(limits.some((control) => control.name === 'New limit'));
    assert.deepEqual(limits.filter((control) => !control.disabled || control.title !== 'This connection is read-only'), []);

    // Policies, federation, shovels and definitions: their write controls too.
    for (const [section, tab, names] of [
      ['policies', 'Policies', ['New policy', 'Edit', 'Delete policy']],
      ['federation', 'Federation', ['New upstream', 'Edit', 'Delete upstream']],
      ['shovels', 'Shovels', ['New shovel', 'Restart', 'Edit shovel', 'Delete shovel']],
      ['definitions', 'Definitions', ['Choose a definitions file (.json)', 'Import']],
    ]) {
      await openAdmin(t, session, 'Admin read-only', tab);
      await page.waitText(`the ${tab} section`, `[data-section=${section}] [data-slot=view-toolbar]`, (text) => text.includes(tab));
      const controls = await t.waitFor(`the write controls of ${tab}`, async () => {
        const seen = await session.execute(writeControlsScript, [section, names]);
        return seen.length ? seen : null;
      });
      assert.deepEqual(controls.filter((control) => !control.disabled || control.title !== 'This connection is read-only'), [],
        `every write control of ${tab} is disabled and says why`);
    }

    // A change forced through the bridge on a session of this profile.
    const opened = await t.invoke(session, 'connect', { id });
    assert.ok(opened.ok, `connect: ${opened.error}`);
    const forced = await t.invoke(session, 'mgmt', { sessionId: opened.value.sessionId, methodName: 'PUT', path: `vhosts/${vhost}`, body: {} });
    assert.equal(forced.ok, false);
    assert.equal(forced.error, '"Admin read-only" is read-only: nothing that changes the broker can be done on it');
    assert.equal((await api.get(`vhosts/${vhost}`)).status, 404, 'the broker is unchanged');
    await t.invoke(session, 'disconnect', { sessionId: opened.value.sessionId });
  },
};
