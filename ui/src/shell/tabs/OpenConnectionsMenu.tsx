// The connected profiles as menu items: choose one to go to it, or disconnect it from here. Shared
// by the connection switcher and the status bar, each of which puts it in its own menu.
import * as DropdownMenuPrimitive from "@radix-ui/react-dropdown-menu";
import { Check, Unplug, X } from "lucide-react";
import type { KeyboardEvent, MouseEvent } from "react";
import { ConnectionBadge } from "../../kit/ConnectionBadge";
import { connectionColor } from "../../kit/connectionColor";
import { formatInt } from "../../kit/format";
import { menuHeading, menuItem } from "../../kit/menus/menuLook";
import { useConnectionsStore } from "../../data/connectionsStore";
import { showConnection } from "./openTab";
import { activeTab, useTabsStore } from "./tabsStore";

function disconnect(id: string): void {
  void useConnectionsStore.getState().disconnect(id);
}

export function OpenConnectionsMenu() {
  const profiles = useConnectionsStore((state) => state.profiles);
  const sessions = useConnectionsStore((state) => state.sessions);
  const activeConnectionId = useTabsStore((state) => activeTab(state)?.connection?.id ?? null);
  const connected = profiles.filter((profile) => sessions[profile.id]);
  if (connected.length === 0) return null;

  return (
    <>
      <DropdownMenuPrimitive.Label className={menuHeading}>Open connections</DropdownMenuPrimitive.Label>
      {connected.map((profile) => {
        const onKeyDown = (event: KeyboardEvent) => {
          if (event.key !== "Delete") return;
          event.preventDefault();
          disconnect(profile.id);
        };
        // Disconnecting from the row's button doesn't also choose the row.
        const onDisconnect = (event: MouseEvent) => {
          event.preventDefault();
          event.stopPropagation();
          disconnect(profile.id);
        };
        return (
          <DropdownMenuPrimitive.Item
            key={profile.id}
            data-slot="menu-item"
            className={menuItem}
            onSelect={() => showConnection(profile.id)}
            onKeyDown={onKeyDown}
          >
            <ConnectionBadge name={profile.name} color={connectionColor(profile.id, profile.color)} />
            <span className="min-w-0 flex-1 truncate">{profile.name}</span>
            {profile.id === activeConnectionId ? <Check role="img" aria-label="Active" className="text-current" /> : null}
            <button
              type="button"
              tabIndex={-1}
              title={`Disconnect ${profile.name} (Delete)`}
              aria-label={`Disconnect ${profile.name}`}
              onClick={onDisconnect}
              className="flex size-5 shrink-0 items-center justify-center rounded-sm hover:bg-white/20"
            >
              <X aria-hidden="true" className="size-3" />
            </button>
          </DropdownMenuPrimitive.Item>
        );
      })}
      <DropdownMenuPrimitive.Item
        data-slot="menu-item"
        className={menuItem}
        onSelect={() => void useConnectionsStore.getState().disconnectAll()}
      >
        <Unplug aria-hidden="true" />
        <span className="min-w-0 flex-1 truncate">
          {connected.length === 1 ? `Disconnect ${connected[0].name}` : `Disconnect all ${formatInt(connected.length)}`}
        </span>
      </DropdownMenuPrimitive.Item>
    </>
  );
}
