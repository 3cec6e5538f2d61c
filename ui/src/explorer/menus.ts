// The Explorer's context menus, built each time one opens so they reflect the state at that moment.
// Write entries are left out of the menus of a read-only connection; deleting a connection touches
// only the saved profile, never the broker.
import { toast } from "sonner";
import { useConnectionsStore } from "../data/connectionsStore";
import { errorText } from "../data/errorText";
import { invalidateLive } from "../data/liveCache";
import type { Environment } from "../data/profiles";
import { environmentOptions } from "../kit/connectionColor";
import type { MenuEntry } from "../kit/menus";
import { confirm, isReadOnly, openDialog } from "../shell/dialogs";
import { openTab } from "../shell/tabs/openTab";
import { exchangeLabel } from "../shell/tabs/tabTitles";
import { useUiStore } from "../shell/uiStore";

const separator: MenuEntry = { separator: true };

const isConnected = (cid: string) => Boolean(useConnectionsStore.getState().sessions[cid]);
const writable = (cid: string) => !isReadOnly(cid);

/** Puts a name on the clipboard and says so. */
export async function copyName(name: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(name);
    toast(`Copied ${name}`);
  } catch (error) {
    toast.error("Couldn't copy the name", { description: errorText(error) });
  }
}

/** Asks plainly (the broker is not touched, so no name is typed), then deletes the saved profile. */
export async function deleteConnection(cid: string, name: string): Promise<void> {
  const confirmed = await confirm({
    title: "Delete connection",
    message: `Delete the connection "${name}"? Its saved passwords are removed too. The broker itself is not touched.`,
    confirmLabel: "Delete",
    danger: true,
  });
  if (confirmed) await useConnectionsStore.getState().deleteProfile(cid);
}

export function connectionMenu(cid: string): MenuEntry[] {
  const state = useConnectionsStore.getState();
  const profile = state.profiles.find((entry) => entry.id === cid);
  if (!profile) return [];
  const connected = isConnected(cid);
  const canWrite = writable(cid);
  const admin = (section: string) => () => openTab(cid, { kind: "admin", section });
  const entries: MenuEntry[] = [{ heading: profile.name }];
  if (connected) entries.push({ label: "Disconnect", onSelect: () => void state.disconnect(cid) });
  else entries.push({ label: "Connect", onSelect: () => void state.connect(cid) });
  if (connected) {
    entries.push(
      { label: "Overview", onSelect: () => openTab(cid, { kind: "overview" }) },
      { label: "Topology", onSelect: () => openTab(cid, { kind: "topology" }) },
      { label: "Refresh", shortcut: "F5", onSelect: () => invalidateLive(`${cid}:`) },
      { label: "Export definitions", onSelect: admin("definitions") },
    );
    if (canWrite) entries.push({ label: "New queue…", onSelect: () => openDialog("create-queue", { connectionId: cid }) });
    entries.push(
      separator,
      { heading: "Admin" },
      { label: "Users", onSelect: admin("users") },
      { label: "Virtual hosts", onSelect: admin("vhosts") },
      { label: "Policies", onSelect: admin("policies") },
    );
    if (canWrite) entries.push({ label: "New virtual host…", onSelect: () => openDialog("create-vhost", { connectionId: cid }) });
  }
  const setDialog = useUiStore.getState().setConnectionDialog;
  entries.push(
    separator,
    { label: "Edit connection…", onSelect: () => setDialog({ mode: "edit", id: cid }) },
    { label: "Duplicate…", onSelect: () => setDialog({ mode: "duplicate", id: cid }) },
    { label: "Delete connection…", danger: true, onSelect: () => void deleteConnection(cid, profile.name) },
  );
  return entries;
}

export function environmentMenu(environment: Environment): MenuEntry[] {
  const { profiles, sessions, connect, disconnectAll } = useConnectionsStore.getState();
  const label = environmentOptions.find((option) => option.id === environment)?.label ?? environment;
  const members = profiles.filter((profile) => profile.environment === environment);
  const disconnected = members.filter((profile) => !sessions[profile.id]);
  const connected = members.filter((profile) => sessions[profile.id]);
  const entries: MenuEntry[] = [{ heading: label }];
  if (disconnected.length === 0) entries.push({ label: "Every connection here is connected", disabled: true, onSelect: () => {} });
  else {
    entries.push({
      label: disconnected.length === 1 ? `Connect ${disconnected[0].name}` : `Connect all ${disconnected.length}`,
      onSelect: () => disconnected.forEach((profile) => void connect(profile.id)),
    });
  }
  if (connected.length === 0) entries.push({ label: "Nothing here is connected", disabled: true, onSelect: () => {} });
  else {
    entries.push({
      label: connected.length === 1 ? `Disconnect ${connected[0].name}` : `Disconnect all ${connected.length}`,
      onSelect: () => void disconnectAll(connected.map((profile) => profile.id)),
    });
  }
  entries.push(separator, { label: "New connection…", onSelect: () => useUiStore.getState().setConnectionDialog({ mode: "new" }) });
  return entries;
}

export function vhostMenu(cid: string, vhost: string): MenuEntry[] {
  const entries: MenuEntry[] = [
    { heading: vhost },
    { label: "Queues", onSelect: () => openTab(cid, { kind: "queues", vhost }) },
    { label: "Exchanges", onSelect: () => openTab(cid, { kind: "exchanges", vhost }) },
    { label: "Topology", onSelect: () => openTab(cid, { kind: "topology", vhost }) },
  ];
  if (writable(cid)) {
    entries.push(
      separator,
      { label: "New queue…", onSelect: () => openDialog("create-queue", { connectionId: cid, vhost }) },
      { label: "New exchange…", onSelect: () => openDialog("create-exchange", { connectionId: cid, vhost }) },
    );
  }
  entries.push(separator, { label: "Copy name", onSelect: () => void copyName(vhost) });
  return entries;
}

export function queueMenu(cid: string, vhost: string, name: string, stream: boolean): MenuEntry[] {
  const canWrite = writable(cid);
  const context = { connectionId: cid, vhost, name };
  const entries: MenuEntry[] = [
    { heading: name },
    { label: "Get messages", onSelect: () => openTab(cid, { kind: "queue", vhost, name, view: "messages" }) },
  ];
  if (canWrite) {
    entries.push({ label: "Publish…", onSelect: () => openTab(cid, { kind: "queue", vhost, name, view: "publish" }) });
    if (!stream) entries.push({ label: "Move messages…", onSelect: () => openDialog("move-messages", context) });
  }
  entries.push({ label: "Copy name", onSelect: () => void copyName(name) });
  if (canWrite) {
    entries.push(separator);
    if (!stream) entries.push({ label: "Purge…", danger: true, onSelect: () => openDialog("purge-queue", context) });
    entries.push({
      label: stream ? "Delete stream…" : "Delete queue…",
      danger: true,
      onSelect: () => openDialog("delete-queue", context),
    });
  }
  return entries;
}

export function exchangeMenu(cid: string, vhost: string, name: string): MenuEntry[] {
  const entries: MenuEntry[] = [{ heading: exchangeLabel(name) }];
  if (writable(cid)) entries.push({ label: "Publish…", onSelect: () => openTab(cid, { kind: "exchange", vhost, name, view: "publish" }) });
  entries.push(
    { label: "Show in topology", onSelect: () => openTab(cid, { kind: "topology", vhost, focus: name }) },
    { label: "Copy name", onSelect: () => void copyName(name) },
  );
  return entries;
}

/** What a row's menu is about, as the tree records it on the row. */
export type MenuSubject =
  | { kind: "connection"; cid: string }
  | { kind: "environment"; environment: Environment }
  | { kind: "vhost"; cid: string; vhost: string }
  | { kind: "queue"; cid: string; vhost: string; name: string; stream: boolean }
  | { kind: "exchange"; cid: string; vhost: string; name: string };

export function menuFor(subject: MenuSubject): MenuEntry[] {
  switch (subject.kind) {
    case "connection":
      return connectionMenu(subject.cid);
    case "environment":
      return environmentMenu(subject.environment);
    case "vhost":
      return vhostMenu(subject.cid, subject.vhost);
    case "queue":
      return queueMenu(subject.cid, subject.vhost, subject.name, subject.stream);
    case "exchange":
      return exchangeMenu(subject.cid, subject.vhost, subject.name);
  }
}
