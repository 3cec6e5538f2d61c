import { useState } from "react";
import { Button } from "../../kit/Button";
import { Input } from "../../kit/Input";
import { SegmentedControl } from "../../kit/SegmentedControl";
import { parseLimit } from "../shared/limitText";
import { NameSelect } from "../shared/NameSelect";
import { newLimitStart, scopeLimits, withScope, type LimitScope } from "./limitRows";
import { setLimit } from "./limitWrites";

const scopeOptions = [
  { value: "vhost" as LimitScope, label: "Vhost" },
  { value: "user" as LimitScope, label: "User" },
];

/** The strip under the toolbar where a new limit is set; it closes once the limit is set. */
export function NewLimitBar({
  cid,
  vhostNames,
  userNames,
  onClose,
}: {
  cid: string;
  vhostNames: readonly string[];
  userNames: readonly string[];
  onClose: () => void;
}) {
  const [form, setForm] = useState(newLimitStart);
  const maximum = parseLimit(form.maximum);
  const ready = form.target !== "" && maximum !== null;
  const submit = async () => {
    if (!ready) return;
    if (await setLimit(cid, form.scope, form.target, form.limit, maximum)) onClose();
  };
  return (
    <div data-slot="new-limit-bar" role="group" aria-label="New limit" className="flex shrink-0 flex-wrap items-center gap-2 border-b border-line bg-editor px-3 py-2">
      <SegmentedControl aria-label="Scope" value={form.scope} onChange={(scope) => setForm(withScope(form, scope))} options={scopeOptions} />
      <NameSelect
        value={form.target}
        onChange={(target) => setForm({ ...form, target })}
        options={form.scope === "vhost" ? vhostNames : userNames}
        placeholder={form.scope === "vhost" ? "Vhost…" : "User…"}
        label="Target"
        className="w-48"
      />
      <NameSelect value={form.limit} onChange={(limit) => setForm({ ...form, limit })} options={scopeLimits[form.scope]} placeholder="Limit" label="Limit" className="w-40" />
      <div className="w-24">
        <Input
          type="number"
          value={form.maximum}
          placeholder="max"
          aria-label="Maximum"
          onChange={(event) => setForm({ ...form, maximum: event.target.value })}
          onKeyDown={(event) => {
            if (event.key === "Enter") void submit();
          }}
          className="font-mono text-xs"
        />
      </div>
      <Button variant="primary" size="sm" disabled={!ready} onClick={() => void submit()}>
        Set limit
      </Button>
      <Button variant="ghost" size="sm" onClick={onClose}>
        Cancel
      </Button>
      <span className="text-xs text-fg-3">-1 means no limit; 0 refuses everything.</span>
    </div>
  );
}
