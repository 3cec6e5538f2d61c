// The list of every open tab, offered when the strip is too narrow to show them all.
import * as DropdownMenuPrimitive from "@radix-ui/react-dropdown-menu";
import { Check, ChevronDown } from "lucide-react";
import { Button } from "../../kit/Button";
import { cn } from "../../kit/cn";
import { menuHeading, menuItem, menuPanel } from "../../kit/menus/menuLook";
import { showTab } from "../panes/paneLayoutStore";
import type { Tab } from "./tab";
import { tabIcon } from "./tabIcons";
import { tabSubtitle, tabTitle } from "./tabTitles";

export function TabOverflowMenu({ tabs, shownId }: { tabs: readonly Tab[]; shownId: string | null }) {
  return (
    <DropdownMenuPrimitive.Root>
      <DropdownMenuPrimitive.Trigger asChild>
        <Button variant="ghost" size="icon-sm" title="All open tabs" aria-label="All open tabs">
          <ChevronDown aria-hidden="true" />
        </Button>
      </DropdownMenuPrimitive.Trigger>
      <DropdownMenuPrimitive.Portal>
        <DropdownMenuPrimitive.Content
          data-slot="dropdown-menu-content"
          align="end"
          sideOffset={4}
          className={cn(menuPanel, "max-h-(--radix-dropdown-menu-content-available-height) max-w-96 overflow-y-auto")}
        >
          <DropdownMenuPrimitive.Label className={menuHeading}>Open tabs</DropdownMenuPrimitive.Label>
          {tabs.map((tab) => {
            const Icon = tab.id === shownId ? Check : tabIcon(tab);
            return (
              <DropdownMenuPrimitive.Item key={tab.id} data-slot="menu-item" className={menuItem} onSelect={() => showTab(tab.id)}>
                <Icon aria-hidden="true" />
                <span className="min-w-0 flex-1 truncate">{`${tabTitle(tab)} · ${tabSubtitle(tab)}`}</span>
              </DropdownMenuPrimitive.Item>
            );
          })}
        </DropdownMenuPrimitive.Content>
      </DropdownMenuPrimitive.Portal>
    </DropdownMenuPrimitive.Root>
  );
}
