// Closing connections the user chose: asked once, then closed one at a time.
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { invalidateLive } from "../../data/liveCache";
import { confirmDestructive, isReadOnly } from "../../shell/dialogs/safety";
import { runEach } from "../shared/runEach";
import { clientName, closeConfirmation, closedText, type ConnectionRow } from "./clientRows";

/** Answers whether any connection was closed; a read-only profile closes none and asks nothing. */
export async function closeConnections(connectionId: string, connections: readonly ConnectionRow[]): Promise<boolean> {
  if (connections.length === 0 || isReadOnly(connectionId)) return false;
  if (!(await confirmDestructive(connectionId, closeConfirmation(connections)))) return false;
  const api = brokerApi(connectionId);
  const closed = await runEach(
    connections,
    (connection) => api.del(apiPaths.connection(connection.name)),
    (connection, error) => toast.error(`Could not close ${clientName(connection)}`, { description: error }),
  );
  if (closed === 0) return false;
  toast.success(closedText(closed));
  invalidateLive(`${connectionId}:connections`);
  return true;
}
