// The side panel's content. The Explorer never unmounts, so its scroll and search survive switching
// panels; the Problems panel mounts only while chosen.
import { lazy, Suspense } from "react";
import { LoadingState } from "../../kit/states";
import { useUiStore } from "../uiStore";
import { featureSources } from "./featureSources";

const { explorer: Explorer, problems } = featureSources;
const ProblemsPanel = problems && lazy(problems);

export function SidePanelHost() {
  const sidePanel = useUiStore((state) => state.sidePanel);
  return (
    <>
      {Explorer ? (
        <div hidden={sidePanel !== "explorer"} className="h-full">
          <Explorer />
        </div>
      ) : null}
      {sidePanel === "problems" && ProblemsPanel ? (
        <Suspense fallback={<LoadingState />}>
          <ProblemsPanel />
        </Suspense>
      ) : null}
    </>
  );
}
