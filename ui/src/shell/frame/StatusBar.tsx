// The status bar: where the user is and what the active connection allows, at a glance.
import * as DropdownMenuPrimitive from "@radix-ui/react-dropdown-menu";
import { Cable, Lock, ShieldAlert } from "lucide-react";
import type { ReactNode } from "react";
import { cn, dataFont } from "../../kit/cn";
import { formatInt } from "../../kit/format";
import { menuPanel } from "../../kit/menus/menuLook";
import type { ConnectionSummary } from "../../data/profiles";
import { OpenConnectionsMenu } from "../tabs/OpenConnectionsMenu";
import { exchangeLabel } from "../tabs/tabTitles";
import { LiveIndicator } from "./LiveIndicator";
import { useConnectionsStore } from "../../data/connectionsStore";
import { useActiveContext, type ActiveContext } from "./useActiveContext";
import { useSessionCount } from "./useSessionCount";
import { useWindowWidth } from "./useWindowWidth";

function StatusItem({ title, className, children }: { title?: string; className?: string; children: ReactNode }) {
  return (
    <div title={title} className={cn("flex h-[22px] min-w-0 items-center gap-1.5 px-2 whitespace-nowrap", className)}>
      {children}
    </div>
  );
}

/** "{} of {} connected", opening the open-connections menu above it; disabled while nothing is connected. */
function OpenConnections({ sessionCount, profileCount }: { sessionCount: number; profileCount: number }) {
  return (
    <DropdownMenuPrimitive.Root>
      <DropdownMenuPrimitive.Trigger asChild>
        <button
          type="button"
          title="Manage open connections"
          disabled={sessionCount === 0}
          className="flex h-[22px] items-center gap-1.5 rounded-sm px-2 outline-none hover:bg-hover hover:text-fg disabled:pointer-events-none disabled:opacity-60"
        >
          <Cable aria-hidden="true" className="size-3" />
          {formatInt(sessionCount)} of {formatInt(profileCount)} connected
        </button>
      </DropdownMenuPrimitive.Trigger>
      <DropdownMenuPrimitive.Portal>
        <DropdownMenuPrimitive.Content data-slot="dropdown-menu-content" side="top" align="start" sideOffset={4} className={cn(menuPanel, "w-64")}>
          <OpenConnectionsMenu />
        </DropdownMenuPrimitive.Content>
      </DropdownMenuPrimitive.Portal>
    </DropdownMenuPrimitive.Root>
  );
}

function Location({ context, profileCount, windowWidth }: { context: ActiveContext | null; profileCount: number; windowWidth: number }) {
  const tab = context?.tab;
  if (tab && (tab.kind === "queue" || tab.kind === "exchange") && tab.vhost !== null) {
    const name = tab.kind === "exchange" ? exchangeLabel(tab.name ?? "") : (tab.name ?? "");
    return (
      <StatusItem className={cn(dataFont, "text-[11px]")}>
        <span className="truncate">
          {tab.vhost} / {name}
        </span>
      </StatusItem>
    );
  }
  const session = context?.session;
  if (session) {
    return (
      <StatusItem>
        <span className="truncate">
          {session.user}
          {session.clusterName ? `@${session.clusterName}` : null}
        </span>
        {session.erlangVersion && windowWidth >= 960 ? <span className="text-fg-3">Erlang {session.erlangVersion}</span> : null}
      </StatusItem>
    );
  }
  if (!context?.connection && profileCount > 0) {
    return <StatusItem>{profileCount === 1 ? "1 cluster" : `${formatInt(profileCount)} clusters`}</StatusItem>;
  }
  return null;
}

/** The status bar's items for the given state. */
export function StatusBarContent({
  context,
  profiles,
  sessionCount,
  windowWidth,
}: {
  context: ActiveContext | null;
  profiles: readonly ConnectionSummary[];
  sessionCount: number;
  windowWidth: number;
}) {
  const session = context?.session;
  const readOnly = session?.readOnly === true;
  return (
    <footer
      data-slot="status-bar"
      className="flex h-[26px] flex-none items-center gap-0.5 border-t border-seam bg-panel px-1 text-[11px] text-fg-2"
    >
      <StatusItem>
        {context?.connection ? (
          <>
            <span aria-hidden="true" className="size-2 shrink-0 rounded-full" style={{ backgroundColor: context.color }} />
            <span className="truncate">{context.connection.name}</span>
            {session?.serverVersion ? <span className="text-fg-3">RabbitMQ {session.serverVersion}</span> : null}
          </>
        ) : (
          "Workspace"
        )}
      </StatusItem>
      {profiles.length > 0 ? <OpenConnections sessionCount={sessionCount} profileCount={profiles.length} /> : null}
      <LiveIndicator />
      {readOnly ? (
        <StatusItem title="Nothing that changes the broker is offered on this connection" className="text-warn">
          <Lock aria-hidden="true" className="size-3" />
          Read-only
        </StatusItem>
      ) : null}
      {context?.profile?.typedConfirmation && !readOnly && windowWidth >= 1100 ? (
        <StatusItem title="Purge, delete and the like ask for the object's name to be typed">
          <ShieldAlert aria-hidden="true" className="size-3" />
          Destructive actions ask for the name
        </StatusItem>
      ) : null}
      {session ? (
        <StatusItem
          title={
            session.amqp
              ? "AMQP is on: moving, replaying and reading streams work"
              : "AMQP is off for this connection: moving, replaying and streams are unavailable"
          }
        >
          AMQP <span className={session.amqp ? undefined : "text-fg-3"}>{session.amqp ? "on" : "off"}</span>
        </StatusItem>
      ) : null}
      <div className="flex-1" />
      <Location context={context} profileCount={profiles.length} windowWidth={windowWidth} />
    </footer>
  );
}

export function StatusBar() {
  const context = useActiveContext();
  const profiles = useConnectionsStore((state) => state.profiles);
  const sessionCount = useSessionCount();
  const windowWidth = useWindowWidth();
  return <StatusBarContent context={context} profiles={profiles} sessionCount={sessionCount} windowWidth={windowWidth} />;
}
