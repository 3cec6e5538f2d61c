import type { ImportPreviewEntry } from "../data/connectionsExport";
import { Checkbox } from "../kit/Checkbox";
import { cn, dataFont } from "../kit/cn";
import { isImportable, type Selection } from "./importSelection";

function Badge({ tone, children }: { tone: "warn" | "danger"; children: string }) {
  return (
    <span
      className={cn(
        "shrink-0 rounded-sm px-1.5 text-[11px] leading-4",
        tone === "warn" ? "bg-warn/15 text-warn" : "bg-danger/15 text-danger",
      )}
    >
      {children}
    </span>
  );
}

export function ImportEntryRow({
  entry,
  checked,
  onToggle,
}: {
  entry: ImportPreviewEntry;
  checked: boolean;
  onToggle: () => void;
}) {
  const importable = isImportable(entry);
  const id = `import-entry-${entry.index}`;
  return (
    <label
      htmlFor={id}
      data-slot="import-entry"
      className={cn("flex items-start gap-2.5 px-3 py-2", importable ? "cursor-pointer hover:bg-row-hover" : "cursor-not-allowed")}
    >
      <Checkbox id={id} checked={checked} disabled={!importable} onCheckedChange={onToggle} className="mt-0.5" />
      <span className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="flex min-w-0 items-center gap-1.5">
          <span className={cn("truncate text-base", importable ? "text-fg" : "text-fg-3")}>{entry.name || "(unnamed)"}</span>
          {entry.exists ? <Badge tone="warn">already saved</Badge> : null}
          {entry.warning !== null && importable ? <Badge tone="warn">needs attention</Badge> : null}
          {!importable ? <Badge tone="danger">can't import</Badge> : null}
        </span>
        {entry.address !== "" ? (
          <span title={entry.address} className={cn(dataFont, "truncate text-[11.5px] text-fg-3")}>
            {entry.address}
          </span>
        ) : null}
        {entry.warning !== null ? <span className="text-xs text-warn">{entry.warning}</span> : null}
        {entry.error !== null ? <span className="text-xs text-danger">Can't import: {entry.error}</span> : null}
      </span>
    </label>
  );
}

/** The previewed file's entries with their check boxes and a "Select all" header. */
export function ImportEntryList({
  entries,
  selected,
  allSelected,
  importableCount,
  onToggle,
  onToggleAll,
}: {
  entries: readonly ImportPreviewEntry[];
  selected: Selection;
  allSelected: boolean;
  importableCount: number;
  onToggle: (position: number) => void;
  onToggleAll: () => void;
}) {
  return (
    <div data-slot="import-entries" className="overflow-hidden rounded-md border border-line">
      <div className="flex items-center gap-2.5 border-b border-line bg-panel px-3 py-1.5">
        <Checkbox id="import-select-all" checked={allSelected} disabled={importableCount === 0} onCheckedChange={onToggleAll} />
        <label htmlFor="import-select-all" className="flex-1 text-sm text-fg">
          Select all
        </label>
        <span className="text-xs text-fg-3">
          {selected.size} of {entries.length} selected
        </span>
      </div>
      <div className="max-h-[288px] overflow-y-auto">
        {entries.map((entry) => (
          <ImportEntryRow key={entry.index} entry={entry} checked={selected.has(entry.index)} onToggle={() => onToggle(entry.index)} />
        ))}
      </div>
    </div>
  );
}
