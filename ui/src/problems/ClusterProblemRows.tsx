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
                <span className={cn(dataFont, "max-w-[70%] shrink-0 truncate")}>{problem.object}</span>
                <span className="truncate">{problem.detail}</span>
              </>
            }
          />
        </div>
      ))}
    </div>
  );
}
