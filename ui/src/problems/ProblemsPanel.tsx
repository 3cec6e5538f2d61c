// The Problems side panel: what needs attention on every connected cluster, critical first.
import { RefreshCw } from "lucide-react";
import { useMemo } from "react";
import { useConnectionsStore } from "../data/connectionsStore";
import { invalidateLive } from "../data/liveCache";
import { PanelHeader } from "../explorer";
import { Button } from "../kit/Button";
import { problemCountText } from "./crossCluster";
import { CrossClusterProblemRows } from "./CrossClusterProblemRows";
import { fetchProblemInputs, problemsKey } from "./problemInputs";
import { ProblemSource } from "./ProblemSource";
import { useCrossClusterProblems } from "./useCrossClusterProblems";
import { useSourceReports } from "./useSourceReports";

export const panelIntervalMs = 5000;

function PanelNote({ children }: { children: string }) {
  return <p className="px-3 py-4 text-sm text-fg-3">{children}</p>;
}

export default function ProblemsPanel() {
  const profiles = useConnectionsStore((state) => state.profiles);
  const sessions = useConnectionsStore((state) => state.sessions);
  const connected = useMemo(() => profiles.filter((profile) => sessions[profile.id]), [profiles, sessions]);
  const [reports, report] = useSourceReports();
  const entries = useCrossClusterProblems(connected, reports);
  const waiting = connected.some((profile) => !reports[profile.id]);

  const refresh = () => {
    for (const profile of connected) invalidateLive(problemsKey(profile.id));
  };

  let body;
  if (connected.length === 0) body = <PanelNote>Connect to a cluster to see what needs attention.</PanelNote>;
  else if (entries.length === 0) body = <PanelNote>{waiting ? "Checking…" : "Nothing needs attention."}</PanelNote>;
  else {
    body = (
      <>
        <CrossClusterProblemRows items={entries} />
        <p className="border-t border-line-soft px-3 py-2 text-xs text-fg-3">{problemCountText(entries)}. Critical first, production first.</p>
      </>
    );
  }

  return (
    <section aria-label="Problems" data-slot="problems-panel" className="flex h-full min-h-0 flex-col">
      {connected.map((profile) => (
        <ProblemSource
          key={profile.id}
          connectionId={profile.id}
          liveKey={problemsKey(profile.id)}
          fetcher={fetchProblemInputs}
          onData={report}
          interval={panelIntervalMs}
        />
      ))}
      <PanelHeader title="Problems" count={entries.length}>
        <Button variant="ghost" size="icon-sm" title="Refresh" aria-label="Refresh problems" onClick={refresh}>
          <RefreshCw aria-hidden="true" />
        </Button>
      </PanelHeader>
      <div className="min-h-0 flex-1 overflow-y-auto">{body}</div>
    </section>
  );
}
