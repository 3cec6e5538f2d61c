// The right-click menu: opens at the pointer, with entries asked for at the moment it opens.
import * as ContextMenuPrimitive from "@radix-ui/react-context-menu";
import { useState, type ReactElement } from "react";
import { cn } from "../cn";
import { MenuEntries, type MenuParts } from "./MenuEntries";
import type { MenuEntry } from "./menuEntry";
import { menuHeading, menuItem, menuPanel, menuSeparator, menuSubTrigger } from "./menuLook";
import "./menus.css";

const parts: MenuParts = {
  Item: ({ danger, ...props }) => (
    <ContextMenuPrimitive.Item data-slot="menu-item" data-danger={danger || undefined} className={menuItem} {...props} />
  ),
  Label: (props) => <ContextMenuPrimitive.Label data-slot="menu-heading" className={menuHeading} {...props} />,
  Separator: () => <ContextMenuPrimitive.Separator data-slot="menu-separator" className={menuSeparator} />,
  Sub: (props) => <ContextMenuPrimitive.Sub {...props} />,
  SubTrigger: (props) => <ContextMenuPrimitive.SubTrigger data-slot="menu-sub-trigger" className={menuSubTrigger} {...props} />,
  SubContent: (props) => (
    <ContextMenuPrimitive.Portal>
      <ContextMenuPrimitive.SubContent data-slot="context-menu-content" className={menuPanel} {...props} />
    </ContextMenuPrimitive.Portal>
  ),
};

export interface ContextMenuProps {
  /** Called each time the menu opens, so the entries reflect the state at that moment. */
  entries: () => MenuEntry[];
  /** The single element that receives the right click. */
  children: ReactElement;
  onOpenChange?: (open: boolean) => void;
}

export function ContextMenu({ entries, children, onOpenChange }: ContextMenuProps) {
  const [shown, setShown] = useState<MenuEntry[]>([]);
  return (
    <ContextMenuPrimitive.Root
      onOpenChange={(open) => {
        if (open) setShown(entries());
        onOpenChange?.(open);
      }}
    >
      <ContextMenuPrimitive.Trigger asChild>{children}</ContextMenuPrimitive.Trigger>
      <ContextMenuPrimitive.Portal>
        <ContextMenuPrimitive.Content
          data-slot="context-menu-content"
          className={cn(menuPanel, "max-h-(--radix-context-menu-content-available-height) overflow-y-auto")}
        >
          <MenuEntries entries={shown} parts={parts} />
        </ContextMenuPrimitive.Content>
      </ContextMenuPrimitive.Portal>
    </ContextMenuPrimitive.Root>
  );
}
