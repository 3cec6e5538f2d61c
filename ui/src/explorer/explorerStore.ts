// Which Explorer nodes are open. Environment folders are kept in local storage under
// `velmora-explorer`; connections, folders and groups start closed on every start.
import { useConnectionsStore } from "../data/connectionsStore";
import { createPersistedStore } from "../data/store";
import type { Tab } from "../shell/tabs/tab";
import { isNodeOpen, nodesToReveal, storedFolders, withOpened } from "./treeNodes";

export interface ExplorerState {
  open: Readonly<Record<string, boolean>>;
  toggle: (id: string) => void;
  /** No change when the node is already in that state. */
  setOpen: (id: string, flag: boolean) => void;
  /** Opens the nodes on the way to the tab's object; no change when they are all open. */
  reveal: (tab: Pick<Tab, "kind" | "connection" | "vhost">) => void;
}

interface StoredExplorer {
  open: Record<string, boolean>;
}

export const explorerStore = createPersistedStore<ExplorerState, StoredExplorer>(
  (set, get) => ({
    open: {},
    toggle: (id) => set({ open: { ...get().open, [id]: !isNodeOpen(get().open, id) } }),
    setOpen: (id, flag) => {
      if (isNodeOpen(get().open, id) === flag) return;
      set({ open: { ...get().open, [id]: flag } });
    },
    reveal: (tab) => {
      const cid = tab.connection?.id;
      const environment = useConnectionsStore.getState().profiles.find((profile) => profile.id === cid)?.environment;
      const open = withOpened(get().open, nodesToReveal(tab, environment));
      if (open !== get().open) set({ open });
    },
  }),
  {
    key: "velmora-explorer",
    version: 0,
    partialize: (state) => ({ open: storedFolders(state.open) }),
    load: (state) => ({ open: storedFolders(typeof state === "object" && state !== null ? (state as { open?: unknown }).open : undefined) }),
  },
);

/** Whether a node is open, read as a selector. */
export function useNodeOpen(id: string): boolean {
  return explorerStore((state) => isNodeOpen(state.open, id));
}
