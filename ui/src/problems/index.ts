// The problems feature: the rules that say what is wrong with queues and nodes, and the views that
// list it across clusters.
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
