// The connections and channels tabs in the real window against the run's broker: three named AMQP
// clients with two channels each are listed, a filter narrows them, a row opens its channels; on a
// production profile closing one waits for its client name typed with keys, then the broker no
// longer lists it; on a read-only profile the close entries are disabled. Screenshots keep both lists.
import assert from 'node:assert/strict';
import { amqpClient, connectProfiles, managementApi, ownVhost, pageDriver, requirePeer } from './support/brokerViews.mjs';
import { closeActiveTab, inspectorText, menuItems, openView, pressRow, uniqueName, waitRows } from './support/clusterViews.mjs';

const clientColumn = 1;
const addressColumn = 2;

export default {
  title: 'three named connections are listed, filtered and opened on their channels; one is closed behind its typed client name, and a read-only profile can close none',
  timeoutMs: 240_000,
  async run(t) {
    const peer = requirePeer(t);
    if (!peer)
      return;
    const api = managementApi(peer);
    const vhost = await ownVhost(t, api, peer);
    const prefix = uniqueName('e2e-client');
    const names = ['alpha', 'bravo', 'charlie'].map((suffix) => `${prefix}-${suffix}`);
    for (const name of names)
      await amqpClient(t, peer, { mode: 'hold', vhost, name, target: '2' });
    // The broker lists connections and their channels once its statistics have caught up.
    const listed = await t.waitFor('the three connections with two channels each', async () => {
      const connections = await api.get('connections?columns=name,user_provided_name,channels');
      const ours = connections.filter((connection) => names.includes(connection.user_provided_name));
      return ours.length === 3 && ours.every((connection) => connection.channels === 2) ? ours : null;
    }, { timeoutMs: 60_000, intervalMs: 500 });
    const address = Object.fromEntries(listed.map((connection) => [connection.user_provided_name, connection.name]));

    await t.ownDisplay();
    const { session, windowId } = await t.openApp();
    const ui = pageDriver(t, session, windowId);
    const [dev, prod, readOnly] = await connectProfiles(t, session, peer, [
      { name: 'Dev broker' },
      { name: 'Prod broker', environment: 'production' },
      { name: 'Read-only broker', readOnly: true },
    ]);

    // Listed, then narrowed by the broker to one connection's address.
    await openView(t, session, dev, { kind: 'connections' }, 'connections-view');
    await waitRows(t, session, 'Connections', 'the three connections', (rows) =>
      names.every((name) => rows.some((row) => row[clientColumn] === name)));
    await t.screenshot(session, 'connections');
    await ui.type('[data-slot=connections-view] input[placeholder^="Filter by client"]', address[names[1]]);
    const narrowed = await waitRows(t, session, 'Connections', 'only bravo', (rows) => rows.length === 1 && rows[0][clientColumn] === names[1]);
    assert.equal(narrowed[0][addressColumn], address[names[1]]);

    // Its row opens the channels tab, filtered to its two channels.
    await pressRow(t, session, windowId, 'Connections', names[1], { double: true });
    await t.waitFor('the channels tab', () => session.execute('return document.querySelector("[data-slot=channels-view]") !== null;'));
    const channels = await waitRows(t, session, 'Channels', 'the two channels of bravo', (rows) => rows.length === 2);
    assert.deepEqual(channels.map((row) => [row[1], row[2]]).sort(), [[address[names[1]], '1'], [address[names[1]], '2']]);
    await t.screenshot(session, 'channels');
    await closeActiveTab(t, session, windowId);
    await closeActiveTab(t, session, windowId);

    // Production: closing waits for the client name, typed with keys.
    await openView(t, session, prod, { kind: 'connections', focus: address[names[2]] }, 'connections-view');
    await waitRows(t, session, 'Connections', 'charlie on the production profile', (rows) => rows.length === 1 && rows[0][clientColumn] === names[2]);
    await t.waitFor('charlie in the inspector', async () => (await inspectorText(session, 'Connection'))?.startsWith(names[2]));
    await ui.click('Close', '[data-inspector][aria-label=Connection]');
    await ui.waitDialog('Close connection');
    assert.equal(await ui.clickNow('Close connection', '[role=dialog] [data-slot=dialog-footer]'), false, 'closing waits for the typed name');
    await ui.type('#confirm-typed', names[2]);
    await ui.click('Close connection', '[role=dialog] [data-slot=dialog-footer]');
    await ui.waitToast('Connection closed', (text) => text.startsWith('Connection closed'));
    await t.waitFor('the broker to drop charlie', async () => {
      const connections = await api.get('connections?columns=user_provided_name');
      return !connections.some((connection) => connection.user_provided_name === names[2]);
    }, { timeoutMs: 60_000, intervalMs: 500 });
    await closeActiveTab(t, session, windowId);

    // Read-only: the close entries are there, disabled, and the inspector offers no Close.
    await openView(t, session, readOnly, { kind: 'connections', focus: address[names[0]] }, 'connections-view');
    await waitRows(t, session, 'Connections', 'alpha on the read-only profile', (rows) => rows.length === 1 && rows[0][clientColumn] === names[0]);
    await pressRow(t, session, windowId, 'Connections', names[0], { button: 3 });
    const items = await menuItems(t, session);
    assert.deepEqual(items.find((item) => item.label === 'Close connection…'), { label: 'Close connection…', disabled: true });
    await ui.keys('key', 'Escape');
    const inspectorButtons = await session.execute('return [...document.querySelectorAll("[data-inspector][aria-label=Connection] header button")].map((button) => button.textContent);');
    assert.deepEqual(inspectorButtons, []);
    assert.ok(await api.find(`connections/${api.enc(address[names[0]])}`), 'alpha is still connected');
  },
};
