import type { KeyboardEvent } from "react";
import { Button } from "../kit/Button";
import { cn } from "../kit/cn";
import { swatches } from "../kit/connectionColor";

const nextKeys = new Set(["ArrowRight", "ArrowDown"]);
const previousKeys = new Set(["ArrowLeft", "ArrowUp"]);

/**
 * The profile's colour: one of the swatches, or automatic (null), which shows the colour the id
 * picks. Picking the checked swatch again goes back to automatic.
 */
export function ColorPicker({
  value,
  automaticColor,
  onChange,
}: {
  value: string | null;
  automaticColor: string;
  onChange: (color: string | null) => void;
}) {
  const checked = (value ?? automaticColor).toUpperCase();
  const checkedIndex = swatches.findIndex((swatch) => swatch.toUpperCase() === checked);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = nextKeys.has(event.key) ? 1 : previousKeys.has(event.key) ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const from = checkedIndex === -1 ? (step === 1 ? -1 : 0) : checkedIndex;
    const index = (from + step + swatches.length) % swatches.length;
    onChange(swatches[index]);
    const buttons = event.currentTarget.querySelectorAll<HTMLButtonElement>("[role=radio]");
    buttons[index]?.focus();
  };

  return (
    <div className="flex items-center gap-3">
      <div role="radiogroup" aria-label="Connection color" className="flex items-center gap-1.5" onKeyDown={onKeyDown}>
        {swatches.map((swatch, index) => {
          const isChecked = index === checkedIndex;
          return (
            <button
              key={swatch}
              type="button"
              role="radio"
              aria-checked={isChecked}
              aria-label={`Color ${swatch}`}
              title={swatch}
              // One stop in the tab order: the checked swatch, or the first when none is.
              tabIndex={isChecked || (checkedIndex === -1 && index === 0) ? 0 : -1}
              onClick={() => onChange(swatch.toUpperCase() === value?.toUpperCase() ? null : swatch)}
              style={{ backgroundColor: swatch }}
              className={cn(
                "size-5 rounded-[5px] outline-none",
                "focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent",
                isChecked ? "ring-2 ring-fg ring-offset-2 ring-offset-editor" : null,
              )}
            />
          );
        })}
      </div>
      {value === null ? (
        <span className="text-xs text-fg-3">Automatic</span>
      ) : (
        <Button variant="link" size="sm" type="button" onClick={() => onChange(null)}>
          Use automatic
        </Button>
      )}
    </div>
  );
}
