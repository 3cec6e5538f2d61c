// The id of the tab a row opens, to tell whether the row is selected.
import { tabId, type TabSpec } from "../shell/tabs/tab";

export function rowTabId(cid: string | null, spec: Omit<TabSpec, "connection">): string {
  return tabId({ ...spec, connection: cid === null ? null : { id: cid, name: "", summary: "" } });
}
