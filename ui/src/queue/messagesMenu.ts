// The right-click menu of a fetched message: what it offers for the clicked row or the chosen rows.
import type { MenuEntry } from "../kit/menus";
import { formatInt } from "../kit/format";
import { anyDeath } from "./messagesRules";
import type { MessageRow } from "./messageRow";

export interface RowMenuActions {
  copy: (row: MessageRow) => void;
  republish: (row: MessageRow) => void;
  replay: (rows: MessageRow[]) => void;
  move: (rows: MessageRow[]) => void;
  exportRows: (rows: MessageRow[]) => void;
  remove: (rows: MessageRow[]) => void;
}

/** The rows a menu acts on: the chosen visible rows when several are chosen, else the clicked one. */
export function menuRows(clicked: MessageRow, visible: readonly MessageRow[], selected: ReadonlySet<string>): MessageRow[] {
  if (selected.size <= 1) return [clicked];
  const chosen = visible.filter((row) => selected.has(row.key));
  return chosen.length > 1 ? chosen : [clicked];
}

/** `writable`: the rows are still in the queue and may be written now. */
export function rowMenuEntries(clicked: MessageRow, rows: MessageRow[], writable: boolean, actions: RowMenuActions): MenuEntry[] {
  const several = rows.length > 1 ? ` ${formatInt(rows.length)} messages` : "";
  return [
    { label: "Copy payload", shortcut: "Ctrl C", onSelect: () => actions.copy(clicked) },
    { label: "Republish to…", shortcut: "R", onSelect: () => actions.republish(clicked) },
    { separator: true },
    { label: `Replay${several} to origin`, disabled: !writable || !anyDeath(rows), onSelect: () => actions.replay(rows) },
    { label: `Move${several}…`, disabled: !writable, onSelect: () => actions.move(rows) },
    { label: `Export${several} as JSON`, onSelect: () => actions.exportRows(rows) },
    { separator: true },
    { label: `Delete${several}…`, danger: true, disabled: !writable, onSelect: () => actions.remove(rows) },
  ];
}
