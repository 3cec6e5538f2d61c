import type { KeyboardEvent } from "react";
import { Button } from "../../kit/Button";
import { readOnlyTitle } from "../shared/constants";
import { useLimitText } from "../shared/LimitEditor";
import { settableLimit } from "../shared/limitText";
import type { LimitRow } from "./limitRows";
import { clearLimit, setLimit } from "./limitWrites";

/** A limit changed or cleared in its own row. */
export function LimitRowEditor({ cid, row, readOnly }: { cid: string; row: LimitRow; readOnly: boolean }) {
  const [text, setText] = useLimitText(row.value);
  const next = settableLimit(text, row.value);
  const readOnlyTip = readOnly ? readOnlyTitle : undefined;
  const set = () => {
    if (next !== null && !readOnly) void setLimit(cid, row.scope, row.target, row.limit, next);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // The table's keys move its selection; in the field they are the field's.
    event.stopPropagation();
    if (event.key !== "Enter") return;
    event.preventDefault();
    set();
  };
  return (
    <div className="flex items-center gap-1.5">
      <input
        type="number"
        value={text}
        aria-label={`${row.target} ${row.limit}`}
        disabled={readOnly}
        title={readOnlyTip}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        className="h-6 w-24 rounded-md border border-field-line bg-field px-2 font-mono text-xs text-fg outline-none focus-visible:border-accent disabled:opacity-50"
      />
      <Button size="sm" disabled={readOnly || next === null} title={readOnlyTip} onClick={set}>
        Set
      </Button>
      <Button
        size="sm"
        variant="ghost"
        disabled={readOnly}
        title={readOnlyTip ?? "Remove the limit"}
        onClick={() => void clearLimit(cid, row.scope, row.target, row.limit)}
      >
        Clear
      </Button>
    </div>
  );
}
