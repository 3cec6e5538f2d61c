// The problems of every connected cluster in one list: each cluster's own problems while it has data,
// its one "Cluster unreachable" problem while it has only an error.
import type { ConnectionSummary } from "../data/profiles";
import { connectionColor } from "../kit/connectionColor";
import { clusterProblems, sortAcrossClusters, unreachableProblem, type Problem } from "./problemRules";

export interface CrossClusterEntry {
  connectionId: string;
  cluster: string;
  color: string;
  production: boolean;
  problem: Problem;
}

/** What a source last reported for a connection: its data (kept through later failures) and its error. */
export interface SourceReport {
  data: unknown;
  error: string | null;
}

/** The entries of the connected profiles that have a report, sorted for attention across clusters. */
export function crossClusterEntries(
  connected: readonly ConnectionSummary[],
  reports: Readonly<Record<string, SourceReport | undefined>>,
): CrossClusterEntry[] {
  const entries: CrossClusterEntry[] = [];
  for (const profile of connected) {
    const report = reports[profile.id];
    if (!report) continue;
    const problems =
      report.data !== undefined
        ? clusterProblems(report.data as { nodes?: unknown; queues?: unknown })
        : report.error !== null
          ? [unreachableProblem(report.error)]
          : [];
    for (const problem of problems) {
      entries.push({
        connectionId: profile.id,
        cluster: profile.name,
        color: connectionColor(profile.id, profile.color),
        production: profile.environment === "production",
        problem,
      });
    }
  }
  return sortAcrossClusters(entries);
}

/** "{problems} across {clusters} cluster(s)", counting the clusters that have problems. */
export function problemCountText(entries: readonly Pick<CrossClusterEntry, "connectionId">[]): string {
  const clusters = new Set(entries.map((entry) => entry.connectionId)).size;
  return `${entries.length} across ${clusters} ${clusters === 1 ? "cluster" : "clusters"}`;
}
