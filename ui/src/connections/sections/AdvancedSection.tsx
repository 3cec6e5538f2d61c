import { RotateCcw } from "lucide-react";
import type { ConnectionAdvancedOptions } from "../../data/profiles";
import { Button } from "../../kit/Button";
import { Field } from "../../kit/Field";
import { Input } from "../../kit/Input";
import { advancedDefaults } from "../profileDefaults";
import { SwitchRow } from "../SwitchRow";
import type { SectionProps } from "./sectionProps";

function durationValue(text: string): number | null {
  return text === "" ? null : Number(text);
}

export function AdvancedSection({ input, update }: SectionProps) {
  const { advanced } = input;
  const set = (change: Partial<ConnectionAdvancedOptions>) => update("advanced", { ...advanced, ...change });
  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-2 gap-3">
        <Field label="Request timeout (ms)" htmlFor="adv-timeout" help="How long one management API call may take">
          <Input
            id="adv-timeout"
            type="number"
            min={0}
            step={500}
            placeholder="15000"
            value={advanced.requestTimeoutMs ?? ""}
            onChange={(event) => set({ requestTimeoutMs: durationValue(event.target.value) })}
          />
        </Field>
        <Field label="Refresh interval (ms)" htmlFor="adv-refresh" help="How often open views refresh">
          <Input
            id="adv-refresh"
            type="number"
            min={0}
            step={500}
            placeholder="5000"
            value={advanced.refreshIntervalMs ?? ""}
            onChange={(event) => set({ refreshIntervalMs: durationValue(event.target.value) })}
          />
        </Field>
      </div>
      <SwitchRow
        label="Show system objects"
        description="Lists include amq.* exchanges and the default exchange."
        checked={advanced.showSystemObjects}
        onCheckedChange={(showSystemObjects) => set({ showSystemObjects })}
      />
      <div>
        <Button
          type="button"
          variant="ghost"
          onClick={() =>
            update("advanced", { ...advancedDefaults(), readOnly: advanced.readOnly, typedConfirmation: advanced.typedConfirmation })
          }
        >
          <RotateCcw aria-hidden="true" />
          Reset advanced options
        </Button>
      </div>
    </div>
  );
}
