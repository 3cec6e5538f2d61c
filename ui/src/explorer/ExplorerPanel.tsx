// The Explorer side panel: the tree of saved connections and what each connected broker holds, or the
// search results while the search box holds text. It stays mounted while hidden and fetches nothing then.
import { Plus, RefreshCw, Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { useConnectionsStore } from "../data/connectionsStore";
import { invalidateLive } from "../data/liveCache";
import { Button } from "../kit/Button";
import { cn, dataFont } from "../kit/cn";
import { ContextMenu, type MenuEntry } from "../kit/menus";
import { treeScrollerAttribute } from "../kit/table";
import { useObjectSearch } from "../palette";
import { useUiStore } from "../shell/uiStore";
import { ExplorerTree } from "./ExplorerTree";
import { menuFor, type MenuSubject } from "./menus";
import { PanelHeader } from "./PanelHeader";
import { PanelWarning } from "./PanelWarning";
import { enterTarget, searchRows } from "./searchRows";
import { activateSearchRow, SearchResults } from "./SearchResults";
import { useRevealActiveTab } from "./useRevealActiveTab";

/** The right-clicked row's menu, from the subject the row carries. */
function rowMenu(target: EventTarget | null): MenuEntry[] | null {
  const row = target instanceof Element ? target.closest<HTMLElement>("[data-menu]") : null;
  if (!row?.dataset.menu) return null;
  const entries = menuFor(JSON.parse(row.dataset.menu) as MenuSubject);
  return entries.length > 0 ? entries : null;
}

function SearchBox({ value, onChange, onEnter }: { value: string; onChange: (value: string) => void; onEnter: () => void }) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      onEnter();
    } else if (event.key === "Escape" && value !== "") {
      event.preventDefault();
      event.stopPropagation();
      onChange("");
    }
  };
  return (
    <div className="relative shrink-0 border-b border-line px-2 py-1.5">
      <Search aria-hidden="true" className="pointer-events-none absolute top-1/2 left-4 size-3.5 -translate-y-1/2 text-fg-3" />
      <input
        type="search"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        placeholder="Search queues, exchanges, vhosts"
        aria-label="Search queues, exchanges, vhosts and connections"
        spellCheck={false}
        autoComplete="off"
        className={cn(
          "h-7 w-full rounded-md border border-field-line bg-field pr-2 pl-7 text-sm text-fg outline-none",
          dataFont,
          "placeholder:font-sans placeholder:text-fg-3 focus-visible:border-accent focus-visible:ring-2 focus-visible:ring-accent/30",
          "[&::-webkit-search-cancel-button]:hidden",
        )}
      />
    </div>
  );
}

export function ExplorerPanel() {
  const shown = useUiStore((state) => state.sidePanel === "explorer");
  const profiles = useConnectionsStore((state) => state.profiles);
  const sessions = useConnectionsStore((state) => state.sessions);
  const storeError = useConnectionsStore((state) => state.error);
  const secretWarning = useConnectionsStore((state) => state.secretBackend?.warning ?? null);
  const [query, setQuery] = useState("");
  const searching = query.trim() !== "";
  const search = useObjectSearch(query, shown && searching);
  const connectedIds = useMemo(() => new Set(Object.keys(sessions)), [sessions]);
  const rows = useMemo(
    () => (searching ? searchRows(profiles, connectedIds, query, search.results) : []),
    [searching, profiles, connectedIds, query, search.results],
  );
  const scroller = useRef<HTMLDivElement>(null);
  const menu = useRef<MenuEntry[]>([]);

  useEffect(() => {
    const { refreshProfiles, loadSecretBackendInfo } = useConnectionsStore.getState();
    void refreshProfiles();
    void loadSecretBackendInfo();
  }, []);
  useRevealActiveTab(scroller);

  const refresh = () => {
    const state = useConnectionsStore.getState();
    void state.refreshProfiles();
    for (const cid of Object.keys(state.sessions)) invalidateLive(`${cid}:`);
  };
  const onContextMenu = (event: MouseEvent) => {
    const entries = rowMenu(event.target);
    // A place without a menu opens nothing (the page's own menu is off everywhere).
    if (entries === null) event.preventDefault();
    else menu.current = entries;
  };
  const onEnter = () => {
    const target = enterTarget(rows);
    if (target) activateSearchRow(target);
  };

  return (
    <section aria-label="Explorer" data-slot="explorer" className="flex h-full min-h-0 flex-col">
      <PanelHeader title="Explorer">
        <Button variant="ghost" size="icon-sm" title="Refresh" aria-label="Refresh" onClick={refresh}>
          <RefreshCw aria-hidden="true" />
        </Button>
        <Button
          variant="ghost"
          size="icon-sm"
          title="New connection (Ctrl N)"
          aria-label="New connection (Ctrl N)"
          onClick={() => useUiStore.getState().setConnectionDialog({ mode: "new" })}
        >
          <Plus aria-hidden="true" />
        </Button>
      </PanelHeader>
      <SearchBox value={query} onChange={setQuery} onEnter={onEnter} />
      {secretWarning ? <PanelWarning text={secretWarning} /> : null}
      {storeError ? <PanelWarning text={storeError} /> : null}
      <ContextMenu entries={() => menu.current}>
        <div
          ref={scroller}
          role="tree"
          aria-label="Clusters"
          {...{ [treeScrollerAttribute]: "" }}
          onContextMenu={onContextMenu}
          className="min-h-0 flex-1 overflow-x-hidden overflow-y-auto py-1"
        >
          {searching ? (
            <SearchResults rows={rows} query={query} loading={search.loading} failures={search.failures} />
          ) : (
            <ExplorerTree shown={shown} />
          )}
        </div>
      </ContextMenu>
    </section>
  );
}
