// Deleting several queues the user chose: asked once, then deleted one at a time.
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { invalidateLive } from "../../data/liveCache";
import { invalidateQueueKeys } from "../../data/invalidateQueueKeys";
import { confirmDestructive, isReadOnly } from "../../shell/dialogs/safety";
import { runEach } from "../shared/runEach";
import { bulkDeleteConfirmation, type QueueRow } from "./queueRows";

/** Answers whether any queue was deleted; a read-only profile deletes none and asks nothing. */
export async function deleteQueues(connectionId: string, queues: readonly Pick<QueueRow, "vhost" | "name">[]): Promise<boolean> {
  if (queues.length === 0 || isReadOnly(connectionId)) return false;
  if (!(await confirmDestructive(connectionId, bulkDeleteConfirmation(queues.map((queue) => queue.name))))) return false;
  const api = brokerApi(connectionId);
  const deleted = await runEach(
    queues,
    (queue) => api.del(apiPaths.queue(queue.vhost, queue.name)),
    (queue, error) => toast.error(`Could not delete ${queue.name}`, { description: error }),
  );
  if (deleted === 0) return false;
  toast.success(`Deleted ${deleted} queues`);
  invalidateLive(`${connectionId}:queues`);
  // Everything else a queue's removal changes: queue tabs, virtual hosts, overviews and the drawings.
  invalidateQueueKeys(connectionId);
  invalidateLive(`${connectionId}:topology`);
  invalidateLive(`${connectionId}:publish-routing`);
  return true;
}
