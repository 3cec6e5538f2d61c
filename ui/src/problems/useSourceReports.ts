import { useCallback, useState } from "react";
import type { SourceReport } from "./crossCluster";

/**
 * The reports of a set of `ProblemSource`s by connection id, and the callback they report through.
 * An entry is replaced only when its data or error changed, so unchanged reports keep their identity.
 */
export function useSourceReports(): [Readonly<Record<string, SourceReport>>, (cid: string, data: unknown, error: string | null) => void] {
  const [reports, setReports] = useState<Readonly<Record<string, SourceReport>>>({});
  const report = useCallback((cid: string, data: unknown, error: string | null) => {
    setReports((current) => {
      const previous = current[cid];
      if (previous && previous.data === data && previous.error === error) return current;
      // Nothing loaded and nothing failed yet is no report at all.
      if (!previous && data === undefined && error === null) return current;
      return { ...current, [cid]: { data, error } };
    });
  }, []);
  return [reports, report];
}
