// The button menu: a button that opens its entries below it, asked for at the moment it opens.
import * as DropdownMenuPrimitive from "@radix-ui/react-dropdown-menu";
import { Ellipsis } from "lucide-react";
import { useState, type ReactElement } from "react";
import { Button } from "../Button";
import { MenuEntries, type MenuParts } from "./MenuEntries";
import type { MenuEntry } from "./menuEntry";
import { menuHeading, menuItem, menuPanel, menuSeparator, menuSubTrigger } from "./menuLook";
import "./menus.css";

const parts: MenuParts = {
  Item: ({ danger, ...props }) => (
    <DropdownMenuPrimitive.Item data-slot="menu-item" data-danger={danger || undefined} className={menuItem} {...props} />
  ),
  Label: (props) => <DropdownMenuPrimitive.Label data-slot="menu-heading" className={menuHeading} {...props} />,
  Separator: () => <DropdownMenuPrimitive.Separator data-slot="menu-separator" className={menuSeparator} />,
  Sub: (props) => <DropdownMenuPrimitive.Sub {...props} />,
  SubTrigger: (props) => <DropdownMenuPrimitive.SubTrigger data-slot="menu-sub-trigger" className={menuSubTrigger} {...props} />,
  SubContent: (props) => (
    <DropdownMenuPrimitive.Portal>
      <DropdownMenuPrimitive.SubContent data-slot="dropdown-menu-content" className={menuPanel} {...props} />
    </DropdownMenuPrimitive.Portal>
  ),
};

export interface DropdownMenuProps {
  /** Called each time the menu opens. */
  entries: () => MenuEntry[];
  /** The default button's title and accessible name. */
  label: string;
  className?: string;
  /** The button that opens the menu, instead of the small "more" button. */
  trigger?: ReactElement;
  align?: "start" | "center" | "end";
}

export function DropdownMenu({ entries, label, className, trigger, align = "start" }: DropdownMenuProps) {
  const [shown, setShown] = useState<MenuEntry[]>([]);
  return (
    <DropdownMenuPrimitive.Root
      onOpenChange={(open) => {
        if (open) setShown(entries());
      }}
    >
      <DropdownMenuPrimitive.Trigger asChild className={className}>
        {trigger ?? (
          // data-no-drag: pressing it inside a tab's header never starts dragging the tab.
          <Button variant="ghost" size="icon-xs" title={label} aria-label={label} data-no-drag="">
            <Ellipsis aria-hidden />
          </Button>
        )}
      </DropdownMenuPrimitive.Trigger>
      <DropdownMenuPrimitive.Portal>
        <DropdownMenuPrimitive.Content data-slot="dropdown-menu-content" align={align} sideOffset={4} className={menuPanel}>
          <MenuEntries entries={shown} parts={parts} />
        </DropdownMenuPrimitive.Content>
      </DropdownMenuPrimitive.Portal>
    </DropdownMenuPrimitive.Root>
  );
}
