import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { brokerApi, NotConnectedError } from "../data/brokerApi";
import { commandApi, listenTransferProgress } from "../data/commandApi";
import { errorText } from "../data/errorText";
import { invalidateQueueKeys } from "../data/invalidateQueueKeys";
import type { TransferInput, TransferResult } from "../data/transfers";
import { transferSummary } from "./transfer";

/** The transfer in progress: what it is called and how far it got (`total` 0 until known). */
export interface RunningTransfer {
  executionId: string;
  label: string;
  done: number;
  total: number;
}

export interface TransferControl {
  running: RunningTransfer | null;
  /** Resolves with the result, or null when the command failed (a toast said why); never rejects. */
  run: (input: TransferInput, label: string, verb: string) => Promise<TransferResult | null>;
  /** Asks the running transfer to stop; it then ends through its command, cancelled. */
  cancel: () => void;
}

function expectedTotal(input: TransferInput): number {
  if (Array.isArray(input.select)) return input.select.length;
  if (typeof input.limit === "number") return input.limit;
  return 0;
}

/**
 * Runs `transfer_messages` for the connection: a fresh execution id, its progress followed from before
 * the command starts, the outcome as a toast and the queue figures refreshed. A transfer goes on to its
 * end when the component unmounts; only its state updates stop.
 */
export function useTransfer(connectionId: string): TransferControl {
  const [running, setRunning] = useState<RunningTransfer | null>(null);
  const mounted = useRef(true);
  const current = useRef<string | null>(null);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const show = useCallback((next: RunningTransfer | null) => {
    if (mounted.current) setRunning(next);
  }, []);

  const run = useCallback(
    async (input: TransferInput, label: string, verb: string): Promise<TransferResult | null> => {
      const executionId = crypto.randomUUID();
      current.current = executionId;
      show({ executionId, label, done: 0, total: expectedTotal(input) });
      let unlisten: (() => void) | null = null;
      try {
        unlisten = await listenTransferProgress((event) => {
          const progress = event.payload;
          if (progress?.executionId !== executionId || current.current !== executionId) return;
          show({ executionId, label, done: progress.done, total: progress.total });
        });
        const sessionId = brokerApi(connectionId).sessionId;
        if (sessionId === null) throw new NotConnectedError(connectionId);
        const result = await commandApi.transferMessages(sessionId, executionId, input);
        const summary = transferSummary(result, verb);
        if (result.failed !== 0 || result.missing !== 0) toast.warning(label, { description: summary });
        else toast.success(label, { description: summary });
        return result;
      } catch (error) {
        toast.error(`${label} failed`, { description: errorText(error) });
        return null;
      } finally {
        unlisten?.();
        // A second run started meanwhile keeps its own progress shown.
        if (current.current === executionId) {
          current.current = null;
          show(null);
        }
        invalidateQueueKeys(connectionId);
      }
    },
    [connectionId, show],
  );

  const cancel = useCallback(() => {
    const executionId = current.current;
    if (executionId === null) return;
    commandApi.cancelTask(executionId).catch(() => {});
  }, []);

  return { running, run, cancel };
}
