// The one description every menu is built from. Plain types and helpers, no React at run time.
import type { ReactNode } from "react";

/** An action. Its label identifies it within its level, so labels of one level are unique. */
export interface MenuItem {
  label: string;
  onSelect: () => void;
  icon?: ReactNode;
  disabled?: boolean;
  danger?: boolean;
  /** Display text only, such as "Ctrl W"; the keys themselves are handled elsewhere. */
  shortcut?: string;
}

export interface MenuSeparator {
  separator: true;
}

/** A small label that can't be chosen. */
export interface MenuHeading {
  heading: string;
}

/** An item that opens a nested menu; identified by its label. */
export interface MenuSubmenu {
  submenu: string;
  icon?: ReactNode;
  entries: MenuEntry[];
}

export type MenuEntry = MenuItem | MenuSeparator | MenuHeading | MenuSubmenu;

/**
 * A React key for the entry at `index`: items and submenus by their label, separators and headings by
 * their place.
 */
export function menuEntryKey(entry: MenuEntry, index: number): string {
  if ("submenu" in entry) return `submenu:${entry.submenu}`;
  if ("label" in entry) return `item:${entry.label}`;
  if ("heading" in entry) return `heading:${index}`;
  return `separator:${index}`;
}
