// The guided list of a policy's settings: a row per key with its value, and the ways to add one.
import { X } from "lucide-react";
import { Button } from "../../kit/Button";
import { Input } from "../../kit/Input";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../kit/Select";
import { findPolicyKey } from "../shared/policyKeys";
import { addableKeys, customRow, knownRow, type SettingRow } from "./policyForm";

function KeyCell({ row, onChange }: { row: SettingRow; onChange: (key: string) => void }) {
  if (row.known) {
    const hint = findPolicyKey(row.key)?.hint;
    return (
      <span className="w-52 shrink-0 truncate font-mono text-xs text-fg-2" title={hint ? `${row.key}: ${hint}` : row.key}>
        {row.key}
      </span>
    );
  }
  return (
    <Input
      aria-label="Key"
      placeholder="key"
      spellCheck={false}
      value={row.key}
      onChange={(event) => onChange(event.target.value)}
      className="h-7 w-52 shrink-0 font-mono text-xs"
    />
  );
}

function ValueCell({ row, onChange }: { row: SettingRow; onChange: (value: string) => void }) {
  const known = row.known ? findPolicyKey(row.key) : undefined;
  const label = row.key.trim() === "" ? "Value" : row.key.trim();
  if (known?.options) {
    return (
      <Select value={row.value} onValueChange={onChange}>
        <SelectTrigger size="sm" aria-label={label} className="min-w-0 flex-1 font-mono text-xs">
          <SelectValue />
        </SelectTrigger>
        <SelectContent position="popper">
          {known.options.map((option) => (
            <SelectItem key={option} value={option}>
              {option}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    );
  }
  return (
    <Input
      aria-label={label}
      placeholder={known?.hint ?? "value"}
      spellCheck={false}
      value={row.value}
      onChange={(event) => onChange(event.target.value)}
      className="h-7 min-w-0 flex-1 font-mono text-xs"
    />
  );
}

export function PolicySettingsList({
  rows,
  operator,
  onChange,
}: {
  rows: readonly SettingRow[];
  operator: boolean;
  onChange: (rows: SettingRow[]) => void;
}) {
  const update = (id: number, change: Partial<SettingRow>) => onChange(rows.map((row) => (row.id === id ? { ...row, ...change } : row)));
  const addable = addableKeys(rows, operator);
  return (
    <div data-slot="policy-settings" className="flex flex-col gap-1.5">
      {rows.length === 0 ? <p className="text-sm text-fg-3">No settings yet. Add what the policy should apply.</p> : null}
      {rows.map((row) => (
        <div key={row.id} className="flex items-center gap-2">
          <KeyCell row={row} onChange={(key) => update(row.id, { key })} />
          <ValueCell row={row} onChange={(value) => update(row.id, { value })} />
          <Button
            type="button"
            variant="ghost"
            size="icon-sm"
            aria-label={`Remove ${row.key.trim() === "" ? "setting" : row.key.trim()}`}
            onClick={() => onChange(rows.filter((entry) => entry.id !== row.id))}
          >
            <X aria-hidden="true" />
          </Button>
        </div>
      ))}
      <div className="flex items-center gap-2">
        <Select value="" onValueChange={(name) => onChange([...rows, knownRow(name)])}>
          <SelectTrigger size="sm" aria-label="Add a setting" className="w-52 font-mono text-xs">
            <SelectValue placeholder="Add a setting…" />
          </SelectTrigger>
          <SelectContent position="popper">
            {addable.map((name) => (
              <SelectItem key={name} value={name}>
                {name}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
        <Button type="button" variant="ghost" size="sm" onClick={() => onChange([...rows, customRow()])}>
          Custom key
        </Button>
      </div>
    </div>
  );
}
