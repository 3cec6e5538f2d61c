// The palette's program actions: which are offered for the current state, with their labels, "where"
// texts and shortcut hints. What each one does is in runPaletteAction.
import type { ConnectionSummary } from "../data/profiles";
import type { PaneLayoutId } from "../shell/panes/paneLayout";
import { layoutOrder, layouts } from "../shell/panes/paneLayout";
import type { Tab } from "../shell/tabs/tab";
import type { ThemeId } from "../shell/theme";

/** The connection that create, publish and disconnect act on, with the virtual host it suggests. */
export interface ContextConnection {
  connectionId: string;
  vhost: string | null;
}

/**
 * The active tab's connection when it has a session (with the tab's virtual host); otherwise the only
 * connected profile when exactly one is connected; otherwise none.
 */
export function contextConnection(
  activeTab: Pick<Tab, "connection" | "vhost"> | null,
  connectedIds: readonly string[],
): ContextConnection | null {
  const tabConnection = activeTab?.connection?.id;
  if (tabConnection && connectedIds.includes(tabConnection)) return { connectionId: tabConnection, vhost: activeTab?.vhost ?? null };
  if (connectedIds.length === 1) return { connectionId: connectedIds[0], vhost: null };
  return null;
}

export type CreateDialogActionId = "create-vhost" | "create-user" | "create-policy" | "create-queue" | "create-exchange";

export type PaletteActionId =
  | "new-connection"
  | "global"
  | "connect-all"
  | "disconnect"
  | CreateDialogActionId
  | "publish"
  | "refresh"
  | "open-to-side"
  | `layout-${PaneLayoutId}`
  | "theme"
  | "toggle-explorer"
  | "problems"
  | "import-export"
  | "open-logs";

export interface PaletteAction {
  id: PaletteActionId;
  label: string;
  /** A connection's name. */
  where?: string;
  shortcut?: string;
}

export interface PaletteActionState {
  profiles: readonly ConnectionSummary[];
  connectedIds: readonly string[];
  activeTab: Pick<Tab, "connection" | "vhost" | "kind" | "name"> | null;
  layout: PaneLayoutId;
  theme: ThemeId;
}

const createActions: readonly [CreateDialogActionId, string][] = [
  ["create-vhost", "New virtual host…"],
  ["create-user", "New user…"],
  ["create-policy", "New policy…"],
  ["create-queue", "New queue…"],
  ["create-exchange", "New exchange…"],
];

export function paletteActions(state: PaletteActionState): PaletteAction[] {
  const nameOf = (id: string) => state.profiles.find((profile) => profile.id === id)?.name ?? id;
  const context = contextConnection(state.activeTab, state.connectedIds);
  const contextProfile = context && state.profiles.find((profile) => profile.id === context.connectionId);
  // A connection missing from the profile list offers no writes: nothing says it may be written to.
  const writable = contextProfile ? !contextProfile.readOnly : false;
  const actions: PaletteAction[] = [
    { id: "new-connection", label: "New connection…", shortcut: "Ctrl N" },
    { id: "global", label: "Global overview (all clusters)" },
  ];
  if (state.profiles.some((profile) => !state.connectedIds.includes(profile.id))) {
    actions.push({ id: "connect-all", label: "Connect all" });
  }
  if (context) {
    const where = nameOf(context.connectionId);
    actions.push({ id: "disconnect", label: `Disconnect ${where}` });
    if (writable) {
      for (const [id, label] of createActions) actions.push({ id, label, where });
      actions.push({ id: "publish", label: "Publish message…", where });
    }
  }
  if (state.activeTab) {
    const tabConnection = state.activeTab.connection;
    actions.push({ id: "refresh", label: "Refresh", where: tabConnection ? nameOf(tabConnection.id) : undefined, shortcut: "F5" });
    actions.push({ id: "open-to-side", label: "Open the tab to the side", shortcut: "Ctrl \\" });
  }
  for (const id of layoutOrder) {
    if (id === state.layout) continue;
    const layout = layouts[id];
    const label = id === "single" ? "Editor: single pane" : `Split the editor: ${layout.label}`;
    actions.push({ id: `layout-${id}`, label, shortcut: `Ctrl Alt ${layout.key}` });
  }
  actions.push(
    { id: "theme", label: state.theme === "dark" ? "Switch to light theme" : "Switch to dark theme" },
    { id: "toggle-explorer", label: "Toggle Explorer", shortcut: "Ctrl B" },
    { id: "problems", label: "Show problems" },
    { id: "import-export", label: "Import / export connections…" },
    { id: "open-logs", label: "Open logs folder" },
  );
  return actions;
}

/** What the publish dialog starts with: the active queue or exchange when it is the context's. */
export function publishContextData(
  activeTab: Pick<Tab, "connection" | "kind" | "name"> | null,
  context: ContextConnection,
): { name?: string; data?: { exchange: string; routingKey?: string } } {
  if (!activeTab || activeTab.connection?.id !== context.connectionId || activeTab.name === null) return {};
  if (activeTab.kind === "exchange") return { name: activeTab.name, data: { exchange: activeTab.name } };
  if (activeTab.kind === "queue") return { name: activeTab.name, data: { exchange: "", routingKey: activeTab.name } };
  return {};
}
