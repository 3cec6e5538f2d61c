import type { ComponentType } from "react";
import { cn } from "./cn";

export interface SegmentedOption<T extends string> {
  value: T;
  label: string;
  icon?: ComponentType<{ className?: string; "aria-hidden"?: boolean | "true" | "false" }>;
  title?: string;
}

/** A row of mutually exclusive choices; the chosen one is pressed and lifted. */
export function SegmentedControl<T extends string>({
  value,
  onChange,
  options,
  iconOnly = false,
  className,
  "aria-label": ariaLabel,
}: {
  value: T;
  onChange: (value: T) => void;
  options: readonly SegmentedOption<T>[];
  iconOnly?: boolean;
  className?: string;
  "aria-label"?: string;
}) {
  return (
    <div
      role="group"
      aria-label={ariaLabel}
      data-slot="segmented-control"
      className={cn("inline-flex w-fit items-center gap-0.5 rounded-md bg-fg/6 p-0.5", className)}
    >
      {options.map((option) => {
        const chosen = option.value === value;
        const Icon = option.icon;
        return (
          <button
            key={option.value}
            type="button"
            aria-pressed={chosen}
            title={option.title}
            aria-label={iconOnly ? (option.title ?? option.label) : undefined}
            onClick={() => onChange(option.value)}
            className={cn(
              "inline-flex h-6 items-center justify-center gap-1.5 rounded-sm text-sm whitespace-nowrap text-fg-2 outline-none",
              "transition-colors duration-100 hover:text-fg",
              "focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent",
              iconOnly ? "px-1.5" : "px-2.5",
              chosen ? "bg-editor text-fg shadow-segment-lift ring-1 ring-line" : null,
            )}
          >
            {Icon ? <Icon aria-hidden="true" className="size-3.5 shrink-0" /> : null}
            {iconOnly ? null : option.label}
          </button>
        );
      })}
    </div>
  );
}
