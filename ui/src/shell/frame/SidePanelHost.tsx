// The side panel's content. The Explorer never unmounts, so its scroll and search survive switching
// panels; the Problems panel mounts only while chosen.
import { Suspense } from "react";
import { LoadingState } from "../../kit/states";
import { lazyOnce } from "../lazyOnce";
import { useUiStore } from "../uiStore";
import { featureSource } from "./featureSources";

export function SidePanelHost() {
  const sidePanel = useUiStore((state) => state.sidePanel);
  const Explorer = featureSource("explorer");
  const problems = featureSource("problems");
  const ProblemsPanel = problems && lazyOnce(problems);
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
