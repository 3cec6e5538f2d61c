// Draws a list of MenuEntry with the parts of either menu kind, so context and button menus look and
// behave alike.
import { ChevronRight } from "lucide-react";
import type { ComponentType, ReactNode } from "react";
import { menuEntryKey, type MenuEntry } from "./menuEntry";

/** The parts of one menu kind (context or dropdown) that MenuEntries draws with. */
export interface MenuParts {
  Item: ComponentType<{ disabled?: boolean; danger?: boolean; onSelect: () => void; children: ReactNode }>;
  Label: ComponentType<{ children: ReactNode }>;
  Separator: ComponentType;
  Sub: ComponentType<{ children: ReactNode }>;
  SubTrigger: ComponentType<{ children: ReactNode }>;
  SubContent: ComponentType<{ children: ReactNode }>;
}

// Labels line up whether or not an entry has an icon.
function IconSlot({ icon }: { icon?: ReactNode }) {
  return <span className="flex size-3.5 shrink-0 items-center justify-center">{icon}</span>;
}

// Display text only: the item is named by its label alone.
export function MenuShortcut({ children }: { children: ReactNode }) {
  return (
    <span data-slot="menu-shortcut" aria-hidden className="ml-auto shrink-0 pl-4 text-xs text-fg-3">
      {children}
    </span>
  );
}

export function MenuEntries({ entries, parts }: { entries: readonly MenuEntry[]; parts: MenuParts }) {
  const { Item, Label, Separator, Sub, SubTrigger, SubContent } = parts;
  return entries.map((entry, index) => {
    const key = menuEntryKey(entry, index);
    if ("submenu" in entry) {
      return (
        <Sub key={key}>
          <SubTrigger>
            <IconSlot icon={entry.icon} />
            <span className="min-w-0 flex-1 truncate">{entry.submenu}</span>
            <ChevronRight aria-hidden className="ml-auto" />
          </SubTrigger>
          <SubContent>
            <MenuEntries entries={entry.entries} parts={parts} />
          </SubContent>
        </Sub>
      );
    }
    if ("separator" in entry) return <Separator key={key} />;
    if ("heading" in entry) return <Label key={key}>{entry.heading}</Label>;
    return (
      <Item key={key} disabled={entry.disabled} danger={entry.danger} onSelect={entry.onSelect}>
        <IconSlot icon={entry.icon} />
        <span className="min-w-0 flex-1 truncate">{entry.label}</span>
        {entry.shortcut && <MenuShortcut>{entry.shortcut}</MenuShortcut>}
      </Item>
    );
  });
}
