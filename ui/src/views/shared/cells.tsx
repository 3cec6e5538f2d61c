// Small pieces the broker list views share inside their cells and inspectors.
import type { ReactNode } from "react";
import { CodeTag } from "../../kit/CodeTag";
import { MissingValue } from "../../kit/ToneLabel";
import type { FeatureChip } from "../lists/queueRows";

/** Text in the dim colour. */
export function Faint({ children }: { children?: ReactNode }) {
  return <span className="text-fg-3">{children}</span>;
}

/** The value, or the dash when it is missing or empty. */
export function OrMissing({ value }: { value: ReactNode }) {
  return value === null || value === undefined || value === "" ? <MissingValue /> : <>{value}</>;
}

/** A row of chips, each explaining itself on hover. */
export function Chips({ chips }: { chips: readonly FeatureChip[] }) {
  return (
    <span data-slot="feature-chips" className="inline-flex gap-1">
      {chips.map((chip) => (
        <CodeTag key={chip.text} title={chip.title}>
          {chip.text}
        </CodeTag>
      ))}
    </span>
  );
}

/** A section of an inspector's body: padded, below its heading. */
export function InspectorSection({ children }: { children?: ReactNode }) {
  return <div className="px-3 py-2">{children}</div>;
}
