// The toolbar's button that says which connection the workspace is on, and switches to another.
import * as DropdownMenuPrimitive from "@radix-ui/react-dropdown-menu";
import { ChevronDown, Globe, Plus } from "lucide-react";
import { Button } from "../../kit/Button";
import { cn } from "../../kit/cn";
import { ConnectionBadge } from "../../kit/ConnectionBadge";
import { connectionColor, environmentOptions } from "../../kit/connectionColor";
import { formatInt } from "../../kit/format";
import { MenuShortcut } from "../../kit/menus";
import { menuHeading, menuItem, menuPanel, menuSeparator } from "../../kit/menus/menuLook";
import { useConnectionsStore } from "../../data/connectionsStore";
import { useActiveContext } from "../frame/useActiveContext";
import { useSessionCount } from "../frame/useSessionCount";
import { useUiStore } from "../uiStore";
import { OpenConnectionsMenu } from "./OpenConnectionsMenu";
import { openTab, switchConnection } from "./openTab";

function environmentLabel(id: string): string {
  return (environmentOptions.find((option) => option.id === id)?.label ?? id).toLowerCase();
}

function SwitcherLabel() {
  const context = useActiveContext();
  const sessionCount = useSessionCount();
  if (context?.connection) {
    return (
      <>
        <ConnectionBadge name={context.connection.name} color={context.color} size="md" />
        <span className="min-w-0 truncate">{context.connection.name}</span>
      </>
    );
  }
  if (context?.tab.kind === "global") {
    return (
      <>
        <Globe aria-hidden="true" />
        <span>All clusters</span>
      </>
    );
  }
  return <span>{sessionCount > 0 ? `${formatInt(sessionCount)} connected` : "No connection"}</span>;
}

export function ConnectionSwitcher() {
  const profiles = useConnectionsStore((state) => state.profiles);
  const sessions = useConnectionsStore((state) => state.sessions);
  const sessionCount = useSessionCount();
  const setConnectionDialog = useUiStore((state) => state.setConnectionDialog);

  return (
    <DropdownMenuPrimitive.Root>
      <DropdownMenuPrimitive.Trigger asChild>
        <Button variant="ghost" size="sm" data-slot="connection-switcher" className="max-w-64 min-w-0 text-fg">
          <SwitcherLabel />
          <ChevronDown aria-hidden="true" className="size-3 text-fg-3" />
        </Button>
      </DropdownMenuPrimitive.Trigger>
      <DropdownMenuPrimitive.Portal>
        <DropdownMenuPrimitive.Content data-slot="dropdown-menu-content" align="start" sideOffset={4} className={cn(menuPanel, "w-72")}>
          {profiles.length > 0 ? <DropdownMenuPrimitive.Label className={menuHeading}>Switch connection</DropdownMenuPrimitive.Label> : null}
          {profiles.map((profile) => (
            <DropdownMenuPrimitive.Item
              key={profile.id}
              data-slot="menu-item"
              className={menuItem}
              onSelect={() => void switchConnection(profile.id)}
            >
              <ConnectionBadge name={profile.name} color={connectionColor(profile.id, profile.color)} />
              <span className="min-w-0 flex-1 truncate">{profile.name}</span>
              <span className="shrink-0 text-xs opacity-70">{environmentLabel(profile.environment)}</span>
              {sessions[profile.id] ? <span role="img" aria-label="Connected" className="size-1.5 shrink-0 rounded-full bg-ok" /> : null}
            </DropdownMenuPrimitive.Item>
          ))}
          <DropdownMenuPrimitive.Item data-slot="menu-item" className={menuItem} onSelect={() => openTab(null, { kind: "global" })}>
            <Globe aria-hidden="true" />
            <span className="min-w-0 flex-1 truncate">All clusters</span>
          </DropdownMenuPrimitive.Item>
          {sessionCount > 0 ? (
            <>
              <DropdownMenuPrimitive.Separator className={menuSeparator} />
              <OpenConnectionsMenu />
            </>
          ) : null}
          <DropdownMenuPrimitive.Separator className={menuSeparator} />
          <DropdownMenuPrimitive.Item
            data-slot="menu-item"
            className={menuItem}
            onSelect={() => setConnectionDialog({ mode: "new" })}
          >
            <Plus aria-hidden="true" />
            <span className="min-w-0 flex-1 truncate">New connection…</span>
            <MenuShortcut>Ctrl N</MenuShortcut>
          </DropdownMenuPrimitive.Item>
        </DropdownMenuPrimitive.Content>
      </DropdownMenuPrimitive.Portal>
    </DropdownMenuPrimitive.Root>
  );
}
