import { SwitchRow } from "../SwitchRow";
import type { SectionProps } from "./sectionProps";

export function SafetySection({ input, update }: SectionProps) {
  const { advanced } = input;
  const production = input.environment === "production";
  return (
    <div className="flex flex-col gap-4">
      <SwitchRow
        label="Read-only"
        description="Browse and peek only: publish, move, purge, delete and every other change are not offered."
        checked={advanced.readOnly}
        onCheckedChange={(readOnly) => update("advanced", { ...advanced, readOnly })}
      />
      {/* Production always asks; the stored choice is only shown, and kept, for the other environments. */}
      <SwitchRow
        label="Ask for the connection's name before destructive actions"
        description={
          production
            ? "Always on in production: purge, delete, closing connections and importing definitions ask for the name to be typed."
            : "Purge, delete, closing connections and importing definitions ask for the name to be typed, not just a click."
        }
        checked={production || advanced.typedConfirmation}
        disabled={production}
        onCheckedChange={(typedConfirmation) => update("advanced", { ...advanced, typedConfirmation })}
      />
    </div>
  );
}
