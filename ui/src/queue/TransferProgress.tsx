import { Button } from "../kit/Button";
import { dataFont, cn } from "../kit/cn";
import { formatInt } from "../kit/format";
import { progressShare } from "./moveForm";
import type { RunningTransfer } from "./useTransfer";

export interface TransferProgressProps {
  running: Pick<RunningTransfer, "label" | "done" | "total">;
  onCancel: () => void;
}

/** One line for a transfer of the messages panel: what runs, how far it got, and its Cancel. */
export function TransferProgress({ running, onCancel }: TransferProgressProps) {
  const share = progressShare(running.done, running.total);
  return (
    <div role="status" data-slot="transfer-progress" className="flex h-8 shrink-0 items-center gap-3 border-b border-line px-3 text-sm">
      <span className="truncate">{running.label}</span>
      <div className="h-1 w-40 shrink-0 overflow-hidden rounded-full bg-fg/10">
        <div className="h-full bg-accent transition-[width] duration-150" style={{ width: `${share * 100}%` }} />
      </div>
      <span className={cn(dataFont, "shrink-0")}>
        {formatInt(running.done)} / {running.total > 0 ? formatInt(running.total) : "…"}
      </span>
      <Button size="sm" variant="ghost" onClick={onCancel}>
        Cancel
      </Button>
    </div>
  );
}
