import { useState } from "react";
import { commandApi } from "../data/commandApi";
import type { ImportConnectionsResult, ImportPreviewEntry } from "../data/connectionsExport";
import { useConnectionsStore } from "../data/connectionsStore";
import { open, save, type DialogFilter } from "../platform/dialog";
import { errorMessage } from "./errorMessage";
import {
  chosenInOrder,
  importablePositions,
  initialSelection,
  isAllSelected,
  toggled,
  toggledAll,
  type Selection,
} from "./importSelection";

export interface PendingImport {
  path: string;
  entries: ImportPreviewEntry[];
  selected: Selection;
}

const jsonFilters: DialogFilter[] = [{ name: "JSON", extensions: ["json"] }];

/** The import and export dialog's state and actions; it lives as long as the dialog. */
export function useImportExport() {
  const [includeSecrets, setIncludeSecrets] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [exportedCount, setExportedCount] = useState<number | null>(null);
  const [pending, setPending] = useState<PendingImport | null>(null);
  const [importResult, setImportResult] = useState<ImportConnectionsResult | null>(null);

  // A native file dialog that fails to open says so in the footer, like the calls after it, rather
  // than ending as an unhandled rejection of a button's click.
  const askPath = async <T,>(ask: () => Promise<T>): Promise<T | null> => {
    try {
      return await ask();
    } catch (failure) {
      setError(errorMessage(failure));
      return null;
    }
  };

  const exportToFile = async () => {
    const path = await askPath(() => save({ defaultPath: "connections.json", filters: jsonFilters }));
    if (path === null) return;
    setBusy(true);
    setError(null);
    setExportedCount(null);
    try {
      const result = await commandApi.exportConnections(path, includeSecrets);
      setExportedCount(result.exported);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  const chooseImportFile = async () => {
    const path: unknown = await askPath(() => open({ multiple: false, directory: false, filters: jsonFilters }));
    if (typeof path !== "string") return;
    setBusy(true);
    setError(null);
    setImportResult(null);
    try {
      const entries = await commandApi.previewConnectionsImport(path);
      setPending({ path, entries, selected: initialSelection(entries) });
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  const importSelected = async () => {
    if (pending === null || pending.selected.size === 0) return;
    setBusy(true);
    setError(null);
    try {
      const result = await commandApi.importConnections(pending.path, chosenInOrder(pending.selected));
      setImportResult(result);
      setPending(null);
      await useConnectionsStore.getState().refreshProfiles();
    } catch (failure) {
      setError(errorMessage(failure));
      // The entries before the failing one may be saved already: the list shows them too.
      await useConnectionsStore.getState().refreshProfiles();
    } finally {
      setBusy(false);
    }
  };

  const toggle = (position: number) =>
    setPending((current) => (current ? { ...current, selected: toggled(current.selected, position) } : current));
  const toggleAll = () =>
    setPending((current) => (current ? { ...current, selected: toggledAll(current.entries, current.selected) } : current));

  return {
    includeSecrets,
    busy,
    error,
    exportedCount,
    pending,
    importResult,
    importableCount: pending ? importablePositions(pending.entries).length : 0,
    allSelected: pending ? isAllSelected(pending.entries, pending.selected) : false,
    setIncludeSecrets,
    exportToFile,
    chooseImportFile,
    importSelected,
    toggle,
    toggleAll,
  };
}
