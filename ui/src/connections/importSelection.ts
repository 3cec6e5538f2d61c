// Which entries of a previewed connections file are chosen for import. Positions are the entries'
// `index` values, which the import takes back.
import type { ImportPreviewEntry } from "../data/connectionsExport";

export type Selection = ReadonlySet<number>;

/** An entry the native side could read; the others can't be chosen. */
export function isImportable(entry: ImportPreviewEntry): boolean {
  return entry.error === null;
}

export function importablePositions(entries: readonly ImportPreviewEntry[]): number[] {
  return entries.filter(isImportable).map((entry) => entry.index);
}

/** The first choice: every readable entry that isn't saved under its name already. */
export function initialSelection(entries: readonly ImportPreviewEntry[]): Selection {
  return new Set(entries.filter((entry) => isImportable(entry) && !entry.exists).map((entry) => entry.index));
}

/** There is something to import and all of it is chosen. */
export function isAllSelected(entries: readonly ImportPreviewEntry[], selected: Selection): boolean {
  const positions = importablePositions(entries);
  return positions.length > 0 && positions.every((position) => selected.has(position));
}

export function toggled(selected: Selection, position: number): Selection {
  const next = new Set(selected);
  if (next.has(position)) next.delete(position);
  else next.add(position);
  return next;
}

/** Chooses nothing when everything is chosen, else every readable entry. */
export function toggledAll(entries: readonly ImportPreviewEntry[], selected: Selection): Selection {
  return isAllSelected(entries, selected) ? new Set() : new Set(importablePositions(entries));
}

/** The chosen positions as the import takes them: ascending. */
export function chosenInOrder(selected: Selection): number[] {
  return [...selected].sort((a, b) => a - b);
}

/** "1 connection" or "{n} connections", the count in the user's number format. */
export function connectionCount(count: number): string {
  return `${count.toLocaleString()} ${count === 1 ? "connection" : "connections"}`;
}
