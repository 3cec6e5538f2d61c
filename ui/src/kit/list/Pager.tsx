import { ChevronLeft, ChevronRight } from "lucide-react";
import { Button } from "../Button";
import { dataFont } from "../cn";

/** Steps through the pages of a paged list; a list of one page has no pager. */
export function Pager({ page, pageCount, onPage }: { page: number; pageCount: number; onPage: (page: number) => void }) {
  if (pageCount <= 1) return null;
  return (
    <div data-slot="pager" className="flex shrink-0 items-center gap-1">
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label="Previous page"
        title="Previous page"
        disabled={page <= 1}
        onClick={() => onPage(page - 1)}
      >
        <ChevronLeft />
      </Button>
      <span className={`${dataFont} text-sm text-fg-2`}>
        {page} / {pageCount}
      </span>
      <Button
        variant="ghost"
        size="icon-sm"
        aria-label="Next page"
        title="Next page"
        disabled={page >= pageCount}
        onClick={() => onPage(page + 1)}
      >
        <ChevronRight />
      </Button>
    </div>
  );
}
