import { useState, type KeyboardEvent } from "react";
import { Button } from "../../kit/Button";
import { Input } from "../../kit/Input";
import { readOnlyTitle } from "./constants";
import { limitFieldText, settableLimit } from "./limitText";

/** The field's text, put back to the stored value whenever that changes from outside. */
export function useLimitText(value: number | undefined): [string, (text: string) => void] {
  const [state, setState] = useState({ value, text: limitFieldText(value) });
  let current = state;
  if (state.value !== value) {
    current = { value, text: limitFieldText(value) };
    setState(current);
  }
  return [current.text, (text) => setState({ value, text })];
}

/** One limit: its name, a field, "Set" and "Clear". */
export function LimitEditor({
  label,
  value,
  readOnly,
  onSet,
  onClear,
}: {
  label: string;
  value: number | undefined;
  readOnly: boolean;
  onSet: (value: number) => void;
  onClear: () => void;
}) {
  const [text, setText] = useLimitText(value);
  const next = settableLimit(text, value);
  const readOnlyTip = readOnly ? readOnlyTitle : undefined;
  const set = () => {
    if (next !== null && !readOnly) onSet(next);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    set();
  };
  return (
    <div data-slot="limit-editor" className="flex items-center gap-2">
      <span className="w-32 shrink-0 truncate font-mono text-xs text-fg-2">{label}</span>
      <Input
        type="number"
        value={text}
        placeholder="no limit"
        aria-label={label}
        disabled={readOnly}
        title={readOnlyTip}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        className="min-w-0 flex-1 font-mono text-xs"
      />
      <Button size="sm" disabled={readOnly || next === null} title={readOnlyTip} onClick={set}>
        Set
      </Button>
      <Button size="sm" variant="ghost" disabled={readOnly || value === undefined} title={readOnlyTip} onClick={onClear}>
        Clear
      </Button>
    </div>
  );
}
