// Which tabs were used last: one list across connections, most recent first, and the last tab of
// each connection. Closing a tab doesn't touch either; readers skip ids that are no longer open.
import type { Tab } from "./tab";

const recentLimit = 50;

export class RecentTabs {
  #recent: string[] = [];
  #lastOfConnection = new Map<string, string>();

  /** Records that `tab` became the active tab. */
  activated(tab: Tab): void {
    if (tab.connection) this.#lastOfConnection.set(tab.connection.id, tab.id);
    this.#recent = [tab.id, ...this.#recent.filter((id) => id !== tab.id)].slice(0, recentLimit);
  }

  /** Every open tab: those used recently first, most recent first, then the rest in strip order. */
  ids(open: readonly Tab[]): string[] {
    const openIds = new Set(open.map((tab) => tab.id));
    const recent = this.#recent.filter((id) => openIds.has(id));
    const seen = new Set(recent);
    return [...recent, ...open.map((tab) => tab.id).filter((id) => !seen.has(id))];
  }

  /** The connection's last used tab while open, else its rightmost tab, else null. */
  lastFor(connectionId: string, open: readonly Tab[]): string | null {
    const remembered = this.#lastOfConnection.get(connectionId);
    if (remembered !== undefined && open.some((tab) => tab.id === remembered)) return remembered;
    const own = open.filter((tab) => tab.connection?.id === connectionId);
    return own.at(-1)?.id ?? null;
  }
}
