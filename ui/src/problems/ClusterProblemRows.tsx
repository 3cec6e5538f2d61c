import { dataFont, cn } from "../kit/cn";
import { openProblemTarget } from "./openProblemTarget";
import type { Problem } from "./problemRules";
import { ProblemRow } from "./ProblemRow";

/** The problems of one cluster; each opens its object's tab. */
export function ClusterProblemRows({ connectionId, problems }: { connectionId: string; problems: readonly Problem[] }) {
  return (
    <div role="list" aria-label="Problems" data-slot="cluster-problems">
      {problems.map((problem) => (
        <div role="listitem" key={problem.id}>
          <ProblemRow
            problem={problem}
            onOpen={() => openProblemTarget(connectionId, problem.target)}
            secondLine={
              <>
                <span className={cn(dataFont, "max-w-[70%] min-w-0 shrink-[3] truncate")}>{problem.object}</span>
                <span className="min-w-0 truncate">{problem.detail}</span>
              </>
            }
          />
        </div>
      ))}
    </div>
  );
}
