// What the workspace shows while nothing is open: how to start, and the saved connections.
import { FileInput, Globe, KeyRound, Columns3, LoaderCircle, Plus, Search, ShieldCheck } from "lucide-react";
import type { ReactNode } from "react";
import type { ConnectionSummary } from "../../data/profiles";
import { HintKey } from "../../kit/KeyHints";
import { cn, dataFont } from "../../kit/cn";
import { ConnectionBadge } from "../../kit/ConnectionBadge";
import { connectionColor, environmentOptions } from "../../kit/connectionColor";
import { useUiStore } from "../uiStore";
import { AppLogo } from "./AppLogo";
import { openTab } from "../tabs/openTab";
import { useConnectionsStore } from "../../data/connectionsStore";
import { useWindowWidth } from "./useWindowWidth";

export const interfaceVersion = "0.1.0";

export function WelcomeAction({
  icon,
  label,
  trailing,
  disabled,
  onClick,
}: {
  icon: ReactNode;
  label: string;
  trailing?: ReactNode;
  disabled?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className={
        "flex h-[34px] w-full items-center gap-2.5 rounded-md px-2.5 text-left text-fg outline-none hover:bg-hover " +
        "focus-visible:outline-2 focus-visible:outline-accent disabled:pointer-events-none disabled:opacity-60"
      }
    >
      <span className="flex size-4 shrink-0 items-center justify-center text-accent-text">{icon}</span>
      <span className="min-w-0 flex-1 truncate">{label}</span>
      {trailing != null ? <span className="flex max-w-[55%] min-w-0 items-center justify-end text-xs text-fg-3">{trailing}</span> : null}
    </button>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="min-w-0">
      <h2 className="mb-1.5 px-2.5 text-xs font-semibold tracking-wide text-fg-3 uppercase">{title}</h2>
      <div className="flex flex-col">{children}</div>
    </section>
  );
}

function environmentLabel(id: string): string {
  return environmentOptions.find((option) => option.id === id)?.label ?? id;
}

function ConnectTrailing({ profile, connecting, error }: { profile: ConnectionSummary; connecting: boolean; error?: string }) {
  if (connecting) return <LoaderCircle aria-label="Connecting" className="size-3.5 animate-spin" />;
  if (error) {
    return (
      <span title={error} className="truncate text-danger">
        {error}
      </span>
    );
  }
  return (
    <span className="truncate">
      {environmentLabel(profile.environment)} · <span className={cn(dataFont, "text-[11px]")}>{profile.summary}</span>
    </span>
  );
}

export interface WelcomeContentProps {
  profiles: readonly ConnectionSummary[];
  profilesLoaded: boolean;
  connecting: Readonly<Record<string, true>>;
  connectErrors: Readonly<Record<string, string>>;
  narrow: boolean;
  onNewConnection: () => void;
  onImport: () => void;
  onAllClusters: () => void;
  onSearch: () => void;
  onConnect: (id: string) => void;
}

export function WelcomeContent(props: WelcomeContentProps) {
  const { profiles, profilesLoaded, connecting, connectErrors } = props;
  const noProfiles = profilesLoaded && profiles.length === 0;
  return (
    <div data-slot="welcome-screen" className="flex h-full w-full overflow-y-auto">
      <div
        className={cn(
          "m-auto grid w-full max-w-[760px] gap-y-7 p-8",
          props.narrow ? "grid-cols-1" : "grid-cols-2 gap-x-12",
        )}
      >
        <header className={cn("flex items-center gap-3.5", !props.narrow && "col-span-2")}>
          <AppLogo size={40} />
          <div>
            <h1 className="text-2xl font-semibold">Velmora</h1>
            <p className="text-sm text-fg-3">Version {interfaceVersion} · one console for every RabbitMQ cluster</p>
          </div>
        </header>
        <Section title="Start">
          <WelcomeAction
            icon={<Plus className="size-4" />}
            label={noProfiles ? "Add your first connection" : "New connection"}
            trailing={<HintKey>Ctrl N</HintKey>}
            onClick={props.onNewConnection}
          />
          <WelcomeAction icon={<FileInput className="size-4" />} label="Import connections…" onClick={props.onImport} />
          {profiles.length > 0 ? (
            <>
              <WelcomeAction icon={<Globe className="size-4" />} label="All clusters" onClick={props.onAllClusters} />
              <WelcomeAction
                icon={<Search className="size-4" />}
                label="Search everything"
                trailing={<HintKey>Ctrl K</HintKey>}
                onClick={props.onSearch}
              />
            </>
          ) : null}
        </Section>
        <Section title="Connect">
          {noProfiles ? (
            <p className="px-2.5 text-sm text-fg-3">
              No saved connections yet. Add one with its management API URL (port 15672, or 15671 over TLS).
            </p>
          ) : (
            profiles.map((profile) => (
              <WelcomeAction
                key={profile.id}
                icon={<ConnectionBadge name={profile.name} color={connectionColor(profile.id, profile.color)} />}
                label={profile.name}
                disabled={connecting[profile.id] === true}
                trailing={
                  <ConnectTrailing profile={profile} connecting={connecting[profile.id] === true} error={connectErrors[profile.id]} />
                }
                onClick={() => props.onConnect(profile.id)}
              />
            ))
          )}
        </Section>
        <footer
          className={cn(
            "flex flex-wrap items-center gap-x-6 gap-y-2 border-t border-line-soft px-2.5 pt-4 text-xs text-fg-3",
            !props.narrow && "col-span-2",
          )}
        >
          <span className="inline-flex items-center gap-1.5">
            <KeyRound aria-hidden="true" className="size-3.5" />
            Passwords live in the system keychain
          </span>
          <span className="inline-flex items-center gap-1.5">
            <Columns3 aria-hidden="true" className="size-3.5" />
            Many clusters side by side
          </span>
          <span className="inline-flex items-center gap-1.5">
            <ShieldCheck aria-hidden="true" className="size-3.5" />
            Production asks before anything destructive
          </span>
        </footer>
      </div>
    </div>
  );
}

export function WelcomeScreen() {
  const profiles = useConnectionsStore((state) => state.profiles);
  const profilesLoaded = useConnectionsStore((state) => state.profilesLoaded);
  const connecting = useConnectionsStore((state) => state.connecting);
  const connectErrors = useConnectionsStore((state) => state.connectErrors);
  const setConnectionDialog = useUiStore((state) => state.setConnectionDialog);
  const setImportExportOpen = useUiStore((state) => state.setImportExportOpen);
  const setPaletteOpen = useUiStore((state) => state.setPaletteOpen);
  const narrow = useWindowWidth() < 960;

  const connect = async (id: string) => {
    const connections = useConnectionsStore.getState();
    await connections.connect(id);
    // A session after the connect is its only sign of success.
    if (useConnectionsStore.getState().sessions[id]) openTab(id, { kind: "overview" });
  };

  return (
    <WelcomeContent
      profiles={profiles}
      profilesLoaded={profilesLoaded}
      connecting={connecting}
      connectErrors={connectErrors}
      narrow={narrow}
      onNewConnection={() => setConnectionDialog({ mode: "new" })}
      onImport={() => setImportExportOpen(true)}
      onAllClusters={() => openTab(null, { kind: "global" })}
      onSearch={() => setPaletteOpen(true)}
      onConnect={(id) => void connect(id)}
    />
  );
}
