import { formatInt } from "../kit/format";
import { progressShare } from "./moveForm";
import type { RunningTransfer } from "./useTransfer";

/** The running transfer's bar and count; "…" until its total is known. */
export function MoveProgress({ running }: { running: Pick<RunningTransfer, "done" | "total"> }) {
  const share = progressShare(running.done, running.total);
  return (
    <div role="status" className="flex items-center gap-3 text-sm">
      <div className="h-1 flex-1 overflow-hidden rounded-full bg-fg/10">
        <div className="h-full bg-accent transition-[width] duration-150" style={{ width: `${share * 100}%` }} />
      </div>
      <span className="shrink-0 font-mono tabular-nums">
        {formatInt(running.done)} / {running.total > 0 ? formatInt(running.total) : "…"}
      </span>
    </div>
  );
}
