// The quick-open palette (Ctrl K): found broker objects, recent tabs, connections, places and actions,
// ranked by `paletteScore` in a command menu. Choosing an item closes the palette, then acts.
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { Command } from "cmdk";
import { ArrowRightLeft, Box, Compass, Inbox, Waves, Zap } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { adminSections, useConnectionsStore } from "../data/connectionsStore";
import type { ConnectionSummary } from "../data/profiles";
import { cn, dataFont } from "../kit/cn";
import { ConnectionBadge } from "../kit/ConnectionBadge";
import { colorOfConnection, connectionColor, environmentOptions } from "../kit/connectionColor";
import { formatCompact } from "../kit/format";
import { Kbd } from "../kit/KeyHints";
import { showTab, usePaneLayoutStore } from "../shell/panes/paneLayoutStore";
import { openTab, switchConnection } from "../shell/tabs/openTab";
import type { TabSpec } from "../shell/tabs/tab";
import { tabIcon } from "../shell/tabs/tabIcons";
import { recentTabIds, useTabsStore } from "../shell/tabs/tabsStore";
import { tabTitle } from "../shell/tabs/tabTitles";
import { useThemeStore } from "../shell/themeStore";
import { useUiStore } from "../shell/uiStore";
import { Emphasised } from "./Emphasised";
import type { FoundObject } from "./objectSearch";
import { paletteActions } from "./paletteActions";
import { paletteScore } from "./paletteScore";
import { runPaletteAction } from "./runPaletteAction";
import { useObjectSearch } from "./useObjectSearch";

const groupLimit = 40;
const recentWithoutQuery = 6;

const itemClass = cn(
  "flex h-8 cursor-default items-center gap-2 rounded-md px-2 text-sm text-fg outline-none select-none",
  "data-[selected=true]:bg-sel-soft data-[disabled=true]:opacity-45",
);
const groupClass = cn(
  "[&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:pt-2 [&_[cmdk-group-heading]]:pb-1",
  "[&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:font-medium [&_[cmdk-group-heading]]:text-fg-3",
);
const iconClass = "size-3.5 shrink-0 text-fg-3";

function ConnectionTag({ name, color }: { name: string; color: string }) {
  return (
    <span className="flex max-w-[40%] shrink-0 items-center gap-1.5 text-xs text-fg-3">
      <span aria-hidden="true" className="size-2 shrink-0 rounded-full" style={{ backgroundColor: color }} />
      <span className="truncate">{name}</span>
    </span>
  );
}

function Item({
  value,
  keywords,
  onSelect,
  icon,
  children,
  right,
}: {
  value: string;
  keywords: string[];
  onSelect: () => void;
  icon?: ReactNode;
  children: ReactNode;
  right?: ReactNode;
}) {
  return (
    <Command.Item value={value} keywords={keywords} onSelect={onSelect} className={itemClass}>
      {icon}
      <span className="min-w-0 flex-1 truncate">{children}</span>
      {right}
    </Command.Item>
  );
}

function FoundItems({
  heading,
  found,
  query,
  profileOf,
  choose,
}: {
  heading: string;
  found: readonly FoundObject[];
  query: string;
  profileOf: (cid: string) => ConnectionSummary | undefined;
  choose: (action: () => void) => () => void;
}) {
  if (found.length === 0) return null;
  return (
    <Command.Group heading={heading} className={groupClass}>
      {found.slice(0, groupLimit).map((object) => {
        const profile = profileOf(object.cid);
        const connectionName = profile?.name ?? object.cid;
        const color = connectionColor(object.cid, profile?.color ?? null);
        const stream = object.type === "stream";
        const Icon = object.kind === "vhost" ? Box : object.kind === "exchange" ? ArrowRightLeft : stream ? Waves : Inbox;
        const open =
          object.kind === "vhost"
            ? () => openTab(object.cid, { kind: "queues", vhost: object.name })
            : () => openTab(object.cid, { kind: object.kind === "exchange" ? "exchange" : "queue", vhost: object.vhost, name: object.name });
        return (
          <Item
            key={`${object.cid}:${object.kind}:${object.vhost}:${object.name}`}
            value={`obj:${object.cid}:${object.kind}:${object.vhost}:${object.name}`}
            keywords={[object.name, object.vhost, connectionName]}
            onSelect={choose(open)}
            icon={<Icon aria-hidden="true" className={iconClass} />}
            right={
              <>
                {object.kind === "queue" && object.messages !== undefined ? (
                  <span className={cn(dataFont, "shrink-0 text-xs text-fg-3")}>{formatCompact(object.messages)}</span>
                ) : null}
                {object.kind !== "vhost" ? <span className={cn(dataFont, "max-w-[25%] shrink-0 truncate text-xs text-fg-3")}>{object.vhost}</span> : null}
                <ConnectionTag name={connectionName} color={color} />
              </>
            }
          >
            {object.kind === "vhost" ? (
              <>
                Queues · <Emphasised text={object.name} query={query} />
              </>
            ) : (
              <span className={dataFont}>
                <Emphasised text={object.name} query={query} />
              </span>
            )}
          </Item>
        );
      })}
    </Command.Group>
  );
}

const places: readonly { label: string; spec: Omit<TabSpec, "connection"> }[] = [
  { label: "Overview", spec: { kind: "overview" } },
  { label: "Topology", spec: { kind: "topology" } },
  { label: "Nodes", spec: { kind: "nodes" } },
  { label: "Connections", spec: { kind: "connections" } },
  { label: "Channels", spec: { kind: "channels" } },
  { label: "Queues", spec: { kind: "queues" } },
  { label: "Exchanges", spec: { kind: "exchanges" } },
  ...adminSections.map((section) => ({ label: `Admin: ${section.label}`, spec: { kind: "admin" as const, section: section.id } })),
];

function PaletteContent({ close }: { close: () => void }) {
  const [query, setQuery] = useState("");
  const profiles = useConnectionsStore((state) => state.profiles);
  const sessions = useConnectionsStore((state) => state.sessions);
  const tabs = useTabsStore((state) => state.tabs);
  const activeTabId = useTabsStore((state) => state.activeTabId);
  const layout = usePaneLayoutStore((state) => state.layout);
  const theme = useThemeStore((state) => state.themeId);
  const search = useObjectSearch(query, true);
  const trimmed = query.trim();

  const profileOf = (cid: string) => profiles.find((profile) => profile.id === cid);
  const connectedIds = useMemo(() => profiles.filter((profile) => sessions[profile.id]).map((profile) => profile.id), [profiles, sessions]);
  const activeTab = tabs.find((tab) => tab.id === activeTabId) ?? null;
  const actions = paletteActions({ profiles, connectedIds, activeTab, layout, theme });
  // `recentTabIds` reads the tabs store itself; `tabs` in the list re-reads it whenever they change.
  const recent = useMemo(() => recentTabIds().filter((id) => id !== activeTabId), [tabs, activeTabId]);
  const recentTabs = recent
    .slice(0, trimmed === "" ? recentWithoutQuery : groupLimit)
    .map((id) => tabs.find((tab) => tab.id === id))
    .filter((tab) => tab !== undefined);

  const choose = (action: () => void) => () => {
    close();
    action();
  };
  const byKind = (kind: FoundObject["kind"]) => search.results.filter((object) => object.kind === kind);
  const nothingMatches = !search.loading && search.failures.length === 0;

  return (
    <Command filter={paletteScore} loop label="Quick open" className="flex flex-col">
      <div className="flex h-11 shrink-0 items-center gap-2 border-b border-line px-3">
        <Command.Input
          value={query}
          onValueChange={setQuery}
          placeholder="Queues, exchanges, connections, actions"
          className="h-full min-w-0 flex-1 bg-transparent text-base text-fg outline-none placeholder:text-fg-3"
        />
        <Kbd>Esc</Kbd>
      </div>
      <Command.List className="max-h-[420px] overflow-y-auto p-1.5" data-slot="palette-list">
        {search.failures.map((failure) => (
          <div key={failure.cid} role="alert" className="px-2 py-1 text-xs text-danger">
            {`Couldn't search ${profileOf(failure.cid)?.name ?? failure.cid}: ${failure.error}`}
          </div>
        ))}
        {search.loading ? (
          <Command.Loading>
            <div className="px-2 py-1 text-xs text-fg-3">Searching connected clusters…</div>
          </Command.Loading>
        ) : null}
        {nothingMatches ? (
          <Command.Empty className="px-2 py-6 text-center text-sm text-fg-3">{`Nothing matches “${query}” in any connection.`}</Command.Empty>
        ) : null}
        <FoundItems heading="Vhosts" found={byKind("vhost")} query={trimmed} profileOf={profileOf} choose={choose} />
        <FoundItems heading="Queues" found={byKind("queue")} query={trimmed} profileOf={profileOf} choose={choose} />
        <FoundItems heading="Exchanges" found={byKind("exchange")} query={trimmed} profileOf={profileOf} choose={choose} />
        {recentTabs.length > 0 ? (
          <Command.Group heading="Recent tabs" className={groupClass}>
            {recentTabs.map((tab) => {
              const Icon = tabIcon(tab);
              const title = tabTitle(tab);
              const connectionName = tab.connection?.name ?? "Workspace";
              const color = colorOfConnection(tab.connection?.id, profiles);
              return (
                <Item
                  key={tab.id}
                  value={`tab:${tab.id}`}
                  keywords={[title, connectionName, tab.vhost ?? ""]}
                  onSelect={choose(() => showTab(tab.id))}
                  icon={<Icon aria-hidden="true" className={iconClass} />}
                  right={<ConnectionTag name={connectionName} color={color} />}
                >
                  <Emphasised text={title} query={trimmed} />
                </Item>
              );
            })}
          </Command.Group>
        ) : null}
        {profiles.length > 0 ? (
          <Command.Group heading="Connections" className={groupClass}>
            {profiles.map((profile) => {
              const environment = environmentOptions.find((option) => option.id === profile.environment)?.label ?? profile.environment;
              const connected = Boolean(sessions[profile.id]);
              return (
                <Item
                  key={profile.id}
                  value={`conn:${profile.id}`}
                  keywords={[profile.name, environment, profile.summary]}
                  onSelect={choose(() => void switchConnection(profile.id))}
                  icon={<ConnectionBadge name={profile.name} color={connectionColor(profile.id, profile.color)} />}
                  right={<span className="shrink-0 text-xs text-fg-3">{connected ? environment : `${environment} · connect`}</span>}
                >
                  <Emphasised text={profile.name} query={trimmed} />
                </Item>
              );
            })}
          </Command.Group>
        ) : null}
        {trimmed !== "" && connectedIds.length > 0 ? (
          <Command.Group heading="Go to" className={groupClass}>
            {connectedIds.flatMap((cid) => {
              const name = profileOf(cid)?.name ?? cid;
              return places.map((place) => (
                <Item
                  key={`${cid}:${place.label}`}
                  value={`place:${cid}:${place.label}`}
                  keywords={[place.label, name]}
                  onSelect={choose(() => openTab(cid, place.spec))}
                  icon={<Compass aria-hidden="true" className={iconClass} />}
                  right={<span className="max-w-[40%] shrink-0 truncate text-xs text-fg-3">{name}</span>}
                >
                  <Emphasised text={place.label} query={trimmed} />
                </Item>
              ));
            })}
          </Command.Group>
        ) : null}
        <Command.Group heading="Actions" className={groupClass}>
          {actions.map((action) => (
            <Item
              key={action.id}
              value={`action:${action.id}`}
              keywords={action.where ? [action.label, action.where] : [action.label]}
              onSelect={choose(() => runPaletteAction(action.id))}
              icon={<Zap aria-hidden="true" className={iconClass} />}
              right={
                <>
                  {action.where ? <span className="max-w-[30%] shrink-0 truncate text-xs text-fg-3">{action.where}</span> : null}
                  {action.shortcut ? <Kbd>{action.shortcut}</Kbd> : null}
                </>
              }
            >
              <Emphasised text={action.label} query={trimmed} />
            </Item>
          ))}
        </Command.Group>
      </Command.List>
    </Command>
  );
}

export default function QuickOpenPalette() {
  const open = useUiStore((state) => state.paletteOpen);
  const setOpen = useUiStore((state) => state.setPaletteOpen);
  return (
    <DialogPrimitive.Root open={open} onOpenChange={setOpen}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay data-slot="dialog-overlay" className="fixed inset-0 z-50" />
        <DialogPrimitive.Content
          data-slot="quick-open"
          aria-describedby="quick-open-description"
          className="fixed top-[72px] left-1/2 z-50 w-[min(640px,calc(100vw-32px))] -translate-x-1/2 overflow-hidden rounded-xl border border-line bg-editor text-fg shadow-overlay focus:outline-none"
        >
          <DialogPrimitive.Title className="sr-only">Quick open</DialogPrimitive.Title>
          <DialogPrimitive.Description id="quick-open-description" className="sr-only">
            Search queues, exchanges, connections and actions
          </DialogPrimitive.Description>
          {/* Mounted only while open, so each opening starts with an empty query. */}
          <PaletteContent close={() => setOpen(false)} />
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
