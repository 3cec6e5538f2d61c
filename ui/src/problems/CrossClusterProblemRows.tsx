import { cn, dataFont } from "../kit/cn";
import type { CrossClusterEntry } from "./crossCluster";
import { openProblemTarget } from "./openProblemTarget";
import { ProblemRow } from "./ProblemRow";

/** Problems of several clusters; the second line names the cluster before the object. */
export function CrossClusterProblemRows({ items }: { items: readonly CrossClusterEntry[] }) {
  return (
    <div role="list" aria-label="Problems" data-slot="cross-cluster-problems">
      {items.map((item) => (
        <div role="listitem" key={`${item.connectionId}\u0000${item.problem.id}`}>
          <ProblemRow
            problem={item.problem}
            onOpen={() => openProblemTarget(item.connectionId, item.problem.target)}
            secondLine={
              <>
                <span aria-hidden="true" className="size-2 shrink-0 rounded-full" style={{ backgroundColor: item.color }} />
                {/* The detail gives way last: it says what is wrong. */}
                <span className="min-w-0 shrink-[3] truncate">{item.cluster} ·</span>
                <span className={cn(dataFont, "max-w-[60%] min-w-0 shrink-[3] truncate")}>{item.problem.object}</span>
                <span className="min-w-0 truncate">· {item.problem.detail}</span>
              </>
            }
          />
        </div>
      ))}
    </div>
  );
}
