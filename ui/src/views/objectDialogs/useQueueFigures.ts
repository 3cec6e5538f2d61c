import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { useLive, type LiveResult } from "../../data/liveCache";
import { listRows } from "../../data/usePagedList";

/** What the delete and purge dialogs read of a queue. */
export interface QueueFigures {
  type?: string;
  messages?: number;
  messages_ready?: number;
  consumers?: number;
}

/** The queue and its number of bindings, read once for the delete dialog. */
export function useDeleteFigures(connectionId: string, vhost: string, name: string): LiveResult<{ q: QueueFigures; bindings: number }> {
  return useLive(
    `${connectionId}:queue:${vhost}:${name}:delete-dialog`,
    async () => {
      const api = brokerApi(connectionId);
      const [q, bindings] = await Promise.all([
        api.get<QueueFigures>(apiPaths.queue(vhost, name)),
        api.get(apiPaths.queueBindings(vhost, name)),
      ]);
      return { q, bindings: listRows(bindings).length };
    },
    { interval: 0 },
  );
}

/** The queue, read once for the purge dialog (and the move dialog). */
export function useQueueDialogFigures(connectionId: string, vhost: string, name: string): LiveResult<QueueFigures> {
  return useLive(
    `${connectionId}:queue:${vhost}:${name}:dialog`,
    () => brokerApi(connectionId).get<QueueFigures>(apiPaths.queue(vhost, name)),
    { interval: 0 },
  );
}
