import { useCallback, useRef, useState } from "react";
import { toast } from "sonner";
import { apiPaths } from "../../data/apiPaths";
import { brokerApi } from "../../data/brokerApi";
import { errorText } from "../../data/errorText";
import { failureToast, outcomeToast, progressText, type MessageProperties, type PayloadEncoding, type ToastText } from "./publishForm";

export interface PublishRequest {
  connectionId: string;
  vhost: string;
  exchange: string;
  routingKey: string;
  payload: string;
  encoding: PayloadEncoding;
  properties: MessageProperties;
  count: number;
  /** The number of queues predicted when the run started. */
  predicted: number;
}

function showToast({ tone, text }: ToastText): void {
  if (tone === "success") toast.success(text);
  else if (tone === "warning") toast.warning(text);
  else toast.error(text);
}

/**
 * Publishes one message `count` times, each after the previous answer; shows the outcome as a toast
 * and answers whether the run ended without a failure.
 */
export function usePublishRun(): { progress: string | null; run: (request: PublishRequest) => Promise<boolean> } {
  const [progress, setProgress] = useState<string | null>(null);
  const running = useRef(false);

  const run = useCallback(async (request: PublishRequest) => {
    if (running.current) return false;
    running.current = true;
    let published = 0;
    let routed = 0;
    try {
      const api = brokerApi(request.connectionId);
      const path = apiPaths.exchangePublish(request.vhost, request.exchange);
      for (let index = 1; index <= request.count; index += 1) {
        setProgress(progressText(index, request.count));
        const answer = await api.post<{ routed?: boolean }>(path, {
          properties: request.properties,
          routing_key: request.routingKey,
          payload: request.payload,
          payload_encoding: request.encoding,
        });
        published += 1;
        if (answer?.routed === true) routed += 1;
      }
    } catch (error) {
      showToast(failureToast(published, request.count, errorText(error)));
      return false;
    } finally {
      setProgress(null);
      running.current = false;
    }
    showToast(outcomeToast({ count: request.count, published, routed, predicted: request.predicted }));
    return true;
  }, []);

  return { progress, run };
}
