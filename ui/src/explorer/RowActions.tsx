import { DropdownMenu, type MenuEntry } from "../kit/menus";

/** A row's actions button: shown while the row is hovered or focused, or its menu is open. */
export function RowActions({ label, entries }: { label: string; entries: () => MenuEntry[] }) {
  return (
    // A click on the button or its menu must not reach the row, which would toggle it.
    <span className="flex" onClick={(event) => event.stopPropagation()}>
      <DropdownMenu
        label={label}
        entries={entries}
        align="end"
        className="opacity-0 group-hover/row:opacity-100 group-focus-within/row:opacity-100 data-[state=open]:opacity-100"
      />
    </span>
  );
}
