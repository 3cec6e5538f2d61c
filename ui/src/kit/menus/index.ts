// Menus and the small floating primitives beside them.
export type { MenuEntry, MenuHeading, MenuItem, MenuSeparator, MenuSubmenu } from "./menuEntry";
export { MenuEntries, MenuShortcut, type MenuParts } from "./MenuEntries";
export { ContextMenu, type ContextMenuProps } from "./ContextMenu";
export { DropdownMenu, type DropdownMenuProps } from "./DropdownMenu";
export { Popover, PopoverAnchor, PopoverContent, PopoverTrigger } from "./Popover";
export { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "./Tooltip";
export { useContextMenuSuppression } from "./useContextMenuSuppression";
