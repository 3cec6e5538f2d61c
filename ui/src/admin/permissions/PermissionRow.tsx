import { Eraser } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { Button } from "../../kit/Button";
import { Input } from "../../kit/Input";
import { readOnlyTitle } from "../shared/constants";

/** The fields' texts, put back to the stored values whenever those change from outside. */
function useStoredFields(values: Readonly<Record<string, string>>): [Record<string, string>, (name: string, text: string) => void] {
  const key = JSON.stringify(values);
  const [state, setState] = useState({ key, fields: { ...values } });
  let current = state;
  if (state.key !== key) {
    current = { key, fields: { ...values } };
    setState(current);
  }
  return [current.fields, (name, text) => setState({ key, fields: { ...current.fields, [name]: text } })];
}

/** One permission entry: its label, a field per pattern, "Save" while something changed, and a clear button. */
export function PermissionRow({
  label,
  values,
  fields,
  lockFirst = false,
  readOnly,
  save,
  clear,
  clearTitle,
}: {
  label: string;
  values: Readonly<Record<string, string>>;
  /** The field names, in their order. */
  fields: readonly string[];
  /** The first field shows its value but can't be edited. */
  lockFirst?: boolean;
  readOnly: boolean;
  save: (values: Record<string, string>) => void;
  clear: () => void;
  clearTitle: string;
}) {
  const [current, setField] = useStoredFields(values);
  const changed = fields.some((name) => current[name] !== values[name]);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (changed && !readOnly) save(current);
  };
  return (
    <div data-slot="permission-row" className="flex flex-col gap-1.5 px-3 py-2">
      <div className="flex h-6 items-center gap-2">
        <span className="min-w-0 flex-1 truncate font-mono text-xs">{label}</span>
        {changed ? (
          <Button size="sm" variant="primary" disabled={readOnly} title={readOnly ? readOnlyTitle : undefined} onClick={() => save(current)}>
            Save
          </Button>
        ) : null}
        <Button
          size="icon-sm"
          variant="ghost"
          aria-label={clearTitle}
          title={readOnly ? readOnlyTitle : clearTitle}
          disabled={readOnly}
          onClick={clear}
        >
          <Eraser aria-hidden="true" />
        </Button>
      </div>
      <div className="grid gap-1.5" style={{ gridTemplateColumns: `repeat(${fields.length}, minmax(0, 1fr))` }}>
        {fields.map((name, index) => (
          <Input
            key={name}
            value={current[name] ?? ""}
            placeholder={name}
            title={readOnly ? readOnlyTitle : name}
            aria-label={`${label} ${name}`}
            spellCheck={false}
            autoComplete="off"
            disabled={readOnly || (lockFirst && index === 0)}
            onChange={(event) => setField(name, event.target.value)}
            onKeyDown={onKeyDown}
            className="font-mono text-xs"
          />
        ))}
      </div>
    </div>
  );
}
