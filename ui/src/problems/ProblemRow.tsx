import type { ReactNode } from "react";
import { cn } from "../kit/cn";
import { toneIcons } from "../kit/ToneLabel";
import type { Problem } from "./problemRules";

/** One problem as a button: its severity icon, its title and a small second line; the detail on hover. */
export function ProblemRow({ problem, onOpen, secondLine }: { problem: Problem; onOpen: () => void; secondLine: ReactNode }) {
  const Icon = toneIcons[problem.severity];
  return (
    <button
      type="button"
      data-slot="problem-row"
      data-severity={problem.severity}
      title={problem.detail}
      onClick={onOpen}
      className={cn(
        "flex w-full min-w-0 items-start gap-2 px-3 py-1.5 text-left outline-none",
        "hover:bg-hover focus-visible:bg-hover focus-visible:outline-1 focus-visible:-outline-offset-1 focus-visible:outline-accent",
      )}
    >
      <Icon aria-hidden="true" className={cn("mt-px size-4 shrink-0", problem.severity === "crit" ? "text-danger" : "text-warn")} />
      <span className="flex min-w-0 flex-1 flex-col">
        <span className="truncate text-sm text-fg">{problem.title}</span>
        <span className="flex min-w-0 items-center gap-1 text-xs text-fg-3">{secondLine}</span>
      </span>
    </button>
  );
}
