import { useMemo } from "react";
import type { ConnectionSummary } from "../data/profiles";
import { crossClusterEntries, type CrossClusterEntry, type SourceReport } from "./crossCluster";

/** The problems of the connected profiles that have reported, sorted for attention across clusters. */
export function useCrossClusterProblems(
  connected: readonly ConnectionSummary[],
  reports: Readonly<Record<string, SourceReport | undefined>>,
): CrossClusterEntry[] {
  return useMemo(() => crossClusterEntries(connected, reports), [connected, reports]);
}
