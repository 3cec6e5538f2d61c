// The Definitions section's operations: export and import through the native commands, the import's
// preview of a chosen file, and copying a vhost's topology to another connection.
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi, NotConnectedError } from "../../data/brokerApi";
import { commandApi } from "../../data/commandApi";
import { invalidateLive } from "../../data/liveCache";
import { withQuery } from "../../data/query";
import { formatInt } from "../../kit/format";
import { open, save } from "../../platform/dialog";
import { confirmDestructive } from "../../shell/dialogs/safety";
import { adminErrorText } from "../shared/runAdminChange";
import { copyCounts, copyQuestion, exportFileName, importMessage, readDefinitionsText, type KindCount } from "./definitionsSummary";
import { untilVhostRuns } from "./vhostStart";

const jsonFilter = [{ name: "JSON", extensions: ["json"] }];

function sessionOf(connectionId: string): string {
  const sessionId = brokerApi(connectionId).sessionId;
  if (sessionId === null) throw new NotConnectedError(connectionId);
  return sessionId;
}

/** Asks where, then writes the definitions there; a cancelled dialog does nothing. */
export async function exportDefinitions(connectionId: string, connectionName: string | null, vhost: string | null): Promise<void> {
  try {
    const path = await save({ title: "Export definitions", defaultPath: exportFileName(connectionName, vhost), filters: jsonFilter });
    if (path === null) return;
    await commandApi.exportDefinitions(sessionOf(connectionId), vhost, path);
    toast.success("Definitions exported", { description: path });
  } catch (error) {
    toast.error("Could not export", { description: adminErrorText(error) });
  }
}

export interface PendingImport {
  path: string;
  counts: KindCount[];
}

/** A chosen file, read for its preview: the pending import, a message for the banner, or nothing when cancelled. */
export async function chooseImportFile(): Promise<{ pending: PendingImport } | { message: string } | null> {
  try {
    const path = await open({ title: "Import definitions", multiple: false, directory: false, filters: jsonFilter });
    if (path === null) return null;
    const read = readDefinitionsText(await commandApi.readTextFile(path));
    return read.ok ? { pending: { path, counts: read.counts } } : { message: read.message };
  } catch (error) {
    return { message: adminErrorText(error) };
  }
}

/** Asks, then imports the file (read again natively); answers whether it went through. */
export async function importDefinitions(connectionId: string, pending: PendingImport, vhost: string | null, onStart: () => void): Promise<boolean> {
  const asked = await confirmDestructive(connectionId, {
    title: "Import definitions",
    message: importMessage(pending.counts, vhost, formatInt),
    confirmLabel: "Import",
  });
  if (!asked) return false;
  onStart();
  try {
    await commandApi.importDefinitions(sessionOf(connectionId), vhost, pending.path);
  } catch (error) {
    toast.error("Could not import", { description: adminErrorText(error) });
    return false;
  }
  invalidateLive(`${connectionId}:`);
  toast.success("Definitions imported", { description: pending.path });
  return true;
}

export interface CopyTarget {
  id: string;
  name: string;
}

/**
 * Fetches the vhost's document, asks under the target's own confirmation, then creates the vhost on
 * the target when missing, waits for it to run there, and posts the whole document. `busy` is told when work runs, so the
 * question waits outside it.
 */
export async function copyTopology(
  source: { id: string; name: string | null },
  target: CopyTarget,
  vhost: string,
  busy: (working: boolean) => void,
): Promise<void> {
  busy(true);
  try {
    const document = await brokerApi(source.id).get<unknown>(apiPaths.definitions(vhost));
    busy(false);
    const question = copyQuestion(copyCounts(document, formatInt), vhost, source.name, target.name);
    if (!(await confirmDestructive(target.id, { ...question, confirmLabel: "Copy topology" }))) return;
    busy(true);
    const api = brokerApi(target.id);
    const names = await api.get<{ name: string }[]>(withQuery(apiPaths.vhosts, { columns: "name" }));
    if (!(Array.isArray(names) && names.some((entry) => entry.name === vhost))) {
      await api.put(apiPaths.vhost(vhost), {});
      await untilVhostRuns(vhost, () => api.get<unknown>(apiPaths.vhost(vhost)));
    }
    await api.post(apiPaths.definitions(vhost), document);
    invalidateLive(`${target.id}:`);
    toast.success("Topology copied", { description: `${vhost} → ${target.name}` });
  } catch (error) {
    toast.error("Could not copy the topology", { description: adminErrorText(error) });
  } finally {
    busy(false);
  }
}
