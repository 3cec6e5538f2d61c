import { useEffect } from "react";
import { useLive } from "../data/liveCache";

export interface ProblemSourceProps<T> {
  connectionId: string;
  liveKey: string;
  fetcher: (connectionId: string) => Promise<T>;
  /** Called whenever the entry's data or error changes. */
  onData: (connectionId: string, data: T | undefined, error: string | null) => void;
  interval: number;
}

/** Keeps one live entry in use for a connection and reports what it holds. Renders nothing. */
export function ProblemSource<T>({ connectionId, liveKey, fetcher, onData, interval }: ProblemSourceProps<T>) {
  const live = useLive(liveKey, () => fetcher(connectionId), { interval });
  useEffect(() => {
    onData(connectionId, live.data, live.error);
    // Only a change of what the entry holds is news; a new callback identity is not.
  }, [connectionId, live.data, live.error]);
  return null;
}
