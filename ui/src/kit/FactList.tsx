import type { ReactNode } from "react";
import { cn, dataFont } from "./cn";

/** Labelled values in two columns. */
export function FactList({ rows }: { rows: readonly { label: ReactNode; value: ReactNode }[] }) {
  return (
    <dl data-slot="fact-list" className="grid grid-cols-[minmax(96px,auto)_minmax(0,1fr)] gap-x-3 gap-y-1 text-sm">
      {rows.map((row, index) => (
        <div key={index} className="contents">
          <dt className="truncate text-fg-3">{row.label}</dt>
          <dd className={cn("truncate text-sm", dataFont)}>{row.value}</dd>
        </div>
      ))}
    </dl>
  );
}
