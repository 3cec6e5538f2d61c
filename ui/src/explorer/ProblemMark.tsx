import { CircleAlert, TriangleAlert } from "lucide-react";
import type { Problem } from "../problems";

/** The mark on a connection row whose nodes have problems; its tooltip lists them, one a line. */
export function ProblemMark({ problems }: { problems: readonly Problem[] }) {
  if (problems.length === 0) return null;
  const critical = problems.some((problem) => problem.severity === "crit");
  const Icon = critical ? CircleAlert : TriangleAlert;
  return (
    <Icon
      role="img"
      aria-label={`${problems.length} problems`}
      data-slot="problem-mark"
      className={critical ? "size-3.5 shrink-0 text-danger" : "size-3.5 shrink-0 text-warn"}
    >
      <title>{problems.map((problem) => `${problem.title}: ${problem.object}`).join("\n")}</title>
    </Icon>
  );
}
