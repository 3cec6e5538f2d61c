// The problems feature: the rules that say what is wrong with queues and nodes, the rows that open a
// problem's object, the Problems side panel and the "All clusters" tab.
import { registerFeatureSources } from "../shell/frame/featureSources";
import { registerTabViews } from "../shell/tabs/tabViews";

registerFeatureSources({ problems: () => import("./ProblemsPanel") });
registerTabViews({ global: () => import("./GlobalView") });

export {
  clusterProblems,
  finiteOrNull,
  isDeadLetterName,
  nodeProblems,
  problemThresholds,
  queueProblem,
  queueStateBadge,
  sortAcrossClusters,
  unreachableProblem,
  type NodeRecord,
  type Problem,
  type ProblemSeverity,
  type ProblemTarget,
  type QueueRecord,
} from "./problemRules";
export { fetchProblemInputs, problemsKey, type ProblemInputs } from "./problemInputs";
export { ProblemSource, type ProblemSourceProps } from "./ProblemSource";
export { useSourceReports } from "./useSourceReports";
export { useCrossClusterProblems } from "./useCrossClusterProblems";
export { crossClusterEntries, problemCountText, type CrossClusterEntry, type SourceReport } from "./crossCluster";
export { openProblemTarget } from "./openProblemTarget";
export { ProblemRow } from "./ProblemRow";
export { ClusterProblemRows } from "./ClusterProblemRows";
export { CrossClusterProblemRows } from "./CrossClusterProblemRows";
