// Saving chosen messages as a JSON file: the user picks the file in the native save dialog, the native
// side writes it.
import { toast } from "sonner";
import { commandApi } from "../data/commandApi";
import { errorText } from "../data/errorText";
import { save } from "../platform/dialog";
import { exportRecords, truncatedCount } from "./exportRecords";
import type { MessageRow } from "./messageRow";

/** Asks where to save, writes the rows, and says how it went; cancelling the dialog ends it silently. */
export async function exportMessages(rows: readonly MessageRow[], queueName: string): Promise<void> {
  try {
    const path = await save({ defaultPath: `${queueName}-messages.json`, filters: [{ name: "JSON", extensions: ["json"] }] });
    if (path === null) return;
    await commandApi.writeTextFile(path, JSON.stringify(exportRecords(rows), null, 2));
    toast.success(`Exported ${rows.length} message${rows.length === 1 ? "" : "s"}`, { description: path });
  } catch (error) {
    toast.error("Export failed", { description: errorText(error) });
    return;
  }
  const truncated = truncatedCount(rows);
  if (truncated > 0) toast.warning(`${truncated} messages were truncated to 50,000 bytes in this export`);
}
