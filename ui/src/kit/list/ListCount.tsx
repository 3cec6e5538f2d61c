import type { ReactNode } from "react";
import { dataFont } from "../cn";
import { formatInt } from "../format";

/**
 * The 32 px strip above a list: how many rows and of what, where they come from (a virtual host,
 * say), and at the right any extra controls and the pager.
 */
export function ListCount({
  count,
  noun,
  scope,
  pager,
  extra,
}: {
  count: number | null | undefined;
  noun: ReactNode;
  scope?: ReactNode;
  pager?: ReactNode;
  extra?: ReactNode;
}) {
  return (
    <div data-slot="list-count" className="flex h-8 shrink-0 items-center gap-2 px-3 text-sm text-fg-2">
      <span className="flex min-w-0 items-baseline gap-1 truncate">
        <span data-slot="list-count-figure" className={`${dataFont} text-fg`}>
          {formatInt(count)}
        </span>
        <span>{noun}</span>
      </span>
      {scope != null && scope !== "" ? (
        <span data-slot="list-count-scope" className="min-w-0 truncate text-fg-3">
          {scope}
        </span>
      ) : null}
      <div className="flex-1" />
      {extra}
      {pager}
    </div>
  );
}
