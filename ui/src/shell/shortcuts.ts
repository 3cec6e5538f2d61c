// Which global key does what. A plain decision over the key press and two facts about the page, so
// the listener only carries it out.
import type { PaneLayoutId } from "./panes/paneLayout";

export type ShortcutAction =
  | { kind: "refresh" }
  | { kind: "cycleTab"; step: 1 | -1 }
  | { kind: "setLayout"; layout: PaneLayoutId }
  | { kind: "openToSide" }
  | { kind: "togglePalette" }
  | { kind: "toggleExplorer" }
  | { kind: "newConnection" }
  | { kind: "closeTab" };

/** The parts of a key press the decision reads. */
export interface KeyPress {
  key: string;
  /** The physical key: the digit row is matched by it, whatever characters the layout puts there. */
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  defaultPrevented: boolean;
}

export interface ShortcutContext {
  /** A connection dialog, the import and export dialog or an object dialog is open. */
  dialogOpen: boolean;
  /** The focus is in a text field, a text area or an editable element. */
  inTextEntry: boolean;
}

export interface ShortcutDecision {
  preventDefault: boolean;
  stopPropagation: boolean;
  action: ShortcutAction | null;
}

const layoutKeys: Record<string, PaneLayoutId> = {
  Digit1: "single",
  Digit2: "cols2",
  Digit3: "cols3",
  Digit4: "grid",
};

const ctrlKeys: Record<string, ShortcutAction> = {
  k: { kind: "togglePalette" },
  p: { kind: "togglePalette" },
  b: { kind: "toggleExplorer" },
  n: { kind: "newConnection" },
  w: { kind: "closeTab" },
};

function handled(action: ShortcutAction | null): ShortcutDecision {
  return { preventDefault: true, stopPropagation: true, action };
}

/**
 * What the window's key listener does with a press; null leaves the press alone. The Command key
 * counts as Ctrl, except for Ctrl Tab, which needs the Ctrl key itself.
 */
export function decideShortcut(press: KeyPress, context: ShortcutContext): ShortcutDecision | null {
  if (press.defaultPrevented) return null;
  const ctrl = press.ctrlKey || press.metaKey;

  // F5 would reload the page and lose every open tab.
  if (press.key === "F5" && !ctrl) return handled(context.dialogOpen ? null : { kind: "refresh" });
  if (!ctrl) return null;

  if (press.key === "Tab" && press.ctrlKey && !press.altKey) {
    return handled(context.dialogOpen ? null : { kind: "cycleTab", step: press.shiftKey ? -1 : 1 });
  }
  if (press.shiftKey) return null;

  // Keep the page from selecting all its text; a table still sees the press and selects its rows.
  const selectAll = press.key.toLowerCase() === "a" && !press.altKey && !context.inTextEntry;
  const leftAlone = selectAll ? { preventDefault: true, stopPropagation: false, action: null } : null;

  if (context.dialogOpen) return leftAlone;
  if (press.altKey && press.code in layoutKeys) return handled({ kind: "setLayout", layout: layoutKeys[press.code] });
  if (press.key === "\\" && !press.altKey) return handled({ kind: "openToSide" });
  if (press.altKey) return leftAlone;
  const action = ctrlKeys[press.key.toLowerCase()];
  return action ? handled(action) : leftAlone;
}

/** The tab Ctrl Tab moves to, as an index into the strip; null with fewer than two tabs. */
export function cycledTabIndex(tabIds: readonly string[], activeId: string | null, step: 1 | -1): number | null {
  const count = tabIds.length;
  if (count < 2) return null;
  const index = activeId === null ? -1 : tabIds.indexOf(activeId);
  return (index + step + count) % count;
}

/** The live-data prefix a refresh of the active tab invalidates: its connection's, or all without one. */
export function refreshPrefix(activeTab: { connectionId: string | null } | null): string | null {
  if (!activeTab) return null;
  return activeTab.connectionId === null ? "" : `${activeTab.connectionId}:`;
}

/** Text inputs, text areas and editable elements, where Ctrl A selects the field's own text. */
export function isTextEntry(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return !nonTextInputTypes.has(element.type);
  return element.closest(editableSelector) !== null;
}

const editableSelector = '[contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]';

const nonTextInputTypes = new Set(["button", "checkbox", "color", "file", "hidden", "image", "radio", "range", "reset", "submit"]);
