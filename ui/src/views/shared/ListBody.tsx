// What a paged list shows below its count strip: the loading or error state until a page has come,
// then the table, with the last failure above the rows it kept.
import type { ReactNode } from "react";
import { Banner } from "../../kit/Banner";
import { Button } from "../../kit/Button";
import { ErrorState, LoadingState } from "../../kit/states";
import type { PagedList } from "../../data/usePagedList";

export function ListBody({ list, children }: { list: PagedList<unknown>; children: ReactNode }) {
  if (list.answer === undefined) {
    if (list.error !== null) return <ErrorState error={list.error} onRetry={() => void list.refresh()} />;
    return <LoadingState />;
  }
  return (
    <>
      {list.error !== null ? <ListFailure error={list.error} fresh={list.fresh} onRetry={() => void list.refresh()} /> : null}
      {children}
    </>
  );
}

/**
 * A failure while rows are on screen. When the rows belong to an earlier query (a filter the broker
 * refused, say), the banner says so, so they are not taken for the new query's result.
 */
function ListFailure({ error, fresh, onRetry }: { error: string; fresh: boolean; onRetry: () => void }) {
  return (
    <Banner
      tone="crit"
      actions={
        <Button variant="link" size="sm" onClick={onRetry}>
          Try again
        </Button>
      }
    >
      <span data-slot="list-failure">
        <b>{error}</b>
        {fresh ? " The list shows the last answer." : " The rows below are from before this change, not its result."}
      </span>
    </Banner>
  );
}
