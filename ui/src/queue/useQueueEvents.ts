import { useEffect, useState } from "react";
import type { QueueObject } from "./queueObject";
import { noteQueueSample, queueEventsKey, queueEventsOf, queueSample, type QueueEvent } from "./queueEvents";

/** The queue's recent events; every new queue object is compared with the last one seen. */
export function useQueueEvents(connectionId: string, queue: QueueObject | undefined): QueueEvent[] {
  const key = queue ? queueEventsKey(connectionId, queue.vhost ?? "/", queue.name ?? "") : null;
  const [events, setEvents] = useState(() => (key === null ? [] : queueEventsOf(key)));
  useEffect(() => {
    if (key === null || !queue) return;
    setEvents(noteQueueSample(key, queueSample(queue), Date.now()));
  }, [key, queue]);
  return events;
}
