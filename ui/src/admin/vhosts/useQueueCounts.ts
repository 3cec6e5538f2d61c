import { useLive } from "../../data/liveCache";
import { fetchQueueCounts } from "./vhostsData";
import { queueCountsKey } from "./vhostRows";

const queueCountsIntervalMs = 30000;

/** The number of queues in each of the vhosts, refreshed every 30 s while shown. */
export function useQueueCounts(connectionId: string, names: readonly string[], shown: boolean): Record<string, number> | undefined {
  const { data } = useLive(queueCountsKey(connectionId, names), () => fetchQueueCounts(connectionId, names), {
    interval: queueCountsIntervalMs,
    enabled: shown,
  });
  return data;
}
