// The tab record and its identity. A tab is identified by what it shows, so opening the same thing
// twice finds the open tab instead of adding one.

export const tabKinds = [
  "global",
  "overview",
  "topology",
  "nodes",
  "connections",
  "channels",
  "queues",
  "streams",
  "exchanges",
  "queue",
  "exchange",
  "admin",
] as const;

export type TabKind = (typeof tabKinds)[number];

/** The connection a tab belongs to, as it was when the tab opened. */
export interface ConnectionRef {
  id: string;
  name: string;
  summary: string;
}

/** One open tab; every field is set when the tab is created. */
export interface Tab {
  id: string;
  kind: TabKind;
  /** Null for the all-clusters tab. */
  connection: ConnectionRef | null;
  vhost: string | null;
  /** A queue's or an exchange's name; the empty name is the default exchange. */
  name: string | null;
  /** The admin section. */
  section: string | null;
  /** A sub-view inside the tab, such as a queue tab's "messages". */
  view: string | null;
  /** The object or row the view should preselect. */
  focus: unknown;
}

/** What to open: a tab without its id, every field optional but the kind. */
export type TabSpec = { kind: TabKind } & Partial<Omit<Tab, "id" | "kind">>;

/**
 * The identity of what a tab spec shows: kind, connection, vhost, name and section; the sub-view and the
 * preselection are not part of it. A missing name or section is the same as an empty one, so the
 * default exchange is one tab however it is asked for. A missing connection or vhost is kept apart
 * from every present value: written as JSON, a vhost literally named "*" (or holding any other
 * character a separator might use) never shares a tab with a tab spec that has no vhost.
 */
export function tabId(spec: TabSpec): string {
  return JSON.stringify([spec.kind, spec.connection?.id ?? null, spec.vhost ?? null, spec.name ?? "", spec.section ?? ""]);
}

/** The id of the tab's connection; the empty string for a tab without one. */
export function tabConnectionId(tab: Pick<Tab, "connection"> | null | undefined): string {
  return tab?.connection?.id ?? "";
}
