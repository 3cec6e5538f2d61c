// The "All clusters" tab: every saved connection with its health and figures, the throughput of the
// reachable ones, and what needs attention across them. It fetches only while its tab is shown.
import { useMemo } from "react";
import { useConnectionsStore } from "../data/connectionsStore";
import { Inspector } from "../kit/inspector";
import { EmptyState } from "../kit/states";
import type { TabViewProps } from "../shell/tabs/tabViews";
import { openTab } from "../shell/tabs/openTab";
import { problemCountText } from "./crossCluster";
import { CrossClusterProblemRows } from "./CrossClusterProblemRows";
import { GlobalClusterTable, type ClusterRowState } from "./GlobalClusterTable";
import { combineReports, globalTotals, type GlobalOverview } from "./globalFigures";
import { fetchGlobalOverview, globalOverviewKey } from "./globalOverview";
import { GlobalThroughput } from "./GlobalThroughput";
import { GlobalTiles } from "./GlobalTiles";
import { fetchProblemInputs, problemsKey } from "./problemInputs";
import { ProblemSource } from "./ProblemSource";
import { useCrossClusterProblems } from "./useCrossClusterProblems";
import { useSourceReports } from "./useSourceReports";

export const globalIntervalMs = 10000;

export function GlobalView({ shown }: { shown: boolean }) {
  const profiles = useConnectionsStore((state) => state.profiles);
  const sessions = useConnectionsStore((state) => state.sessions);
  const connecting = useConnectionsStore((state) => state.connecting);
  const connectErrors = useConnectionsStore((state) => state.connectErrors);
  const connect = useConnectionsStore((state) => state.connect);
  const connected = useMemo(() => profiles.filter((profile) => sessions[profile.id]), [profiles, sessions]);
  const [overviewReports, reportOverview] = useSourceReports();
  const [problemReports, reportProblems] = useSourceReports();
  const entries = useCrossClusterProblems(connected, problemReports);

  const reports = useMemo(
    () => Object.fromEntries(connected.map((profile) => [profile.id, combineReports(overviewReports[profile.id], problemReports[profile.id])])),
    [connected, overviewReports, problemReports],
  );
  const totals = useMemo(() => globalTotals(connected.map((profile) => reports[profile.id])), [connected, reports]);
  const overviews = useMemo(
    () => connected.flatMap((profile) => (reports[profile.id]?.data ? [reports[profile.id]!.data!.overview as GlobalOverview] : [])),
    [connected, reports],
  );
  const rows: ClusterRowState[] = profiles.map((profile) => ({
    profile,
    session: sessions[profile.id],
    connecting: Boolean(connecting[profile.id]),
    connectError: connectErrors[profile.id],
    report: sessions[profile.id] ? (reports[profile.id] ?? null) : null,
    problems: entries.filter((entry) => entry.connectionId === profile.id),
  }));

  return (
    <div data-slot="global-view" className="flex h-full min-h-0 flex-col">
      {shown
        ? connected.map((profile) => [
            <ProblemSource
              key={`overview:${profile.id}`}
              connectionId={profile.id}
              liveKey={globalOverviewKey(profile.id)}
              fetcher={fetchGlobalOverview}
              onData={reportOverview}
              interval={globalIntervalMs}
            />,
            <ProblemSource
              key={`problems:${profile.id}`}
              connectionId={profile.id}
              liveKey={problemsKey(profile.id)}
              fetcher={fetchProblemInputs}
              onData={reportProblems}
              interval={globalIntervalMs}
            />,
          ])
        : null}
      <GlobalTiles profileCount={profiles.length} connectedCount={connected.length} totals={totals} />
      <div className="flex min-h-0 flex-1">
        <div className="min-h-0 min-w-0 flex-1 overflow-auto">
          {profiles.length === 0 ? (
            <EmptyState>No connections yet. Add one from the Explorer to see it here.</EmptyState>
          ) : (
            <>
              <GlobalClusterTable
                rows={rows}
                onConnect={(id) => void connect(id)}
                onOpen={(id) => openTab(id, { kind: "overview" })}
              />
              {connected.length > 0 ? <GlobalThroughput overviews={overviews} /> : null}
            </>
          )}
        </div>
        {connected.length > 0 ? (
          <Inspector label="Problems" title="Problems" subtitle={problemCountText(entries)}>
            <div className="flex min-h-full flex-col">
              <div className="flex-1">
                {entries.length > 0 ? (
                  <CrossClusterProblemRows items={entries} />
                ) : (
                  <p className="px-3 py-4 text-sm text-fg-3">Nothing needs attention.</p>
                )}
              </div>
              <p className="border-t border-line-soft px-3 py-2 text-xs text-fg-3">Sorted by severity, production first</p>
            </div>
          </Inspector>
        ) : null}
      </div>
    </div>
  );
}

/** The `global` tab's view. */
export default function GlobalTabView({ shown }: TabViewProps) {
  return <GlobalView shown={shown} />;
}
