import { Plus, X } from "lucide-react";
import { Button } from "../../kit/Button";
import { cn, dataFont } from "../../kit/cn";
import { Input } from "../../kit/Input";
import { SectionBar } from "../../kit/SectionBar";
import { MissingValue } from "../../kit/ToneLabel";
import { nativeSelectLook } from "./nativeSelect";
import { nextHeaderRowId, withHeaderType, type HeaderRow, type HeaderType } from "./publishForm";

const typeLabels: [HeaderType, string][] = [
  ["string", "str"],
  ["number", "num"],
  ["boolean", "bool"],
];

/** The header rows: key, value (true/false for a boolean), type, remove. */
export function PublishHeaders({ rows, onChange }: { rows: HeaderRow[]; onChange: (rows: HeaderRow[]) => void }) {
  const update = (id: number, change: (row: HeaderRow) => HeaderRow) =>
    onChange(rows.map((row) => (row.id === id ? change(row) : row)));
  return (
    <section aria-label="Headers" data-slot="publish-headers">
      <SectionBar
        count={rows.length}
        actions={
          <Button
            variant="ghost"
            size="sm"
            onClick={() => onChange([...rows, { id: nextHeaderRowId(), key: "", type: "string", value: "" }])}
          >
            <Plus aria-hidden="true" />
            Add header
          </Button>
        }
      >
        Headers
      </SectionBar>
      <div className="flex flex-col gap-1 px-3 pb-2">
        {rows.length === 0 ? <MissingValue /> : null}
        {rows.map((row) => (
          <div key={row.id} data-slot="header-row" className="grid grid-cols-[1fr_1fr_64px_20px] items-center gap-1">
            <Input
              aria-label="Header key"
              placeholder="key"
              spellCheck={false}
              className={cn(dataFont, "h-7 text-[12px]")}
              value={row.key}
              onChange={(event) => update(row.id, (current) => ({ ...current, key: event.target.value }))}
            />
            {row.type === "boolean" ? (
              <select
                aria-label="Header value"
                className={nativeSelectLook}
                value={row.value}
                onChange={(event) => update(row.id, (current) => ({ ...current, value: event.target.value }))}
              >
                <option value="true">true</option>
                <option value="false">false</option>
              </select>
            ) : (
              <Input
                aria-label="Header value"
                placeholder="value"
                spellCheck={false}
                className={cn(dataFont, "h-7 text-[12px]")}
                value={row.value}
                onChange={(event) => update(row.id, (current) => ({ ...current, value: event.target.value }))}
              />
            )}
            <select
              aria-label="Header type"
              className={nativeSelectLook}
              value={row.type}
              onChange={(event) => update(row.id, (current) => withHeaderType(current, event.target.value as HeaderType))}
            >
              {typeLabels.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
            <Button
              variant="ghost"
              size="icon-xs"
              aria-label="Remove header"
              onClick={() => onChange(rows.filter((current) => current.id !== row.id))}
            >
              <X aria-hidden="true" />
            </Button>
          </div>
        ))}
      </div>
    </section>
  );
}
