import * as CheckboxPrimitive from "@radix-ui/react-checkbox";
import { Check, Minus } from "lucide-react";
import type { ComponentProps } from "react";
import { cn } from "./cn";

// The page draws every icon with a thinner stroke through a style rule, which beats an icon's
// stroke-width attribute; the mark's own stroke is set inline so that it wins.
const markStroke = { strokeWidth: 3 };

/** A checkbox over the accessible primitive: checked, unchecked or indeterminate. */
export function Checkbox({ className, ...props }: ComponentProps<typeof CheckboxPrimitive.Root>) {
  return (
    <CheckboxPrimitive.Root
      data-slot="checkbox"
      className={cn(
        "peer inline-flex size-3.5 shrink-0 items-center justify-center rounded-xs border border-field-line bg-field text-white outline-none",
        "data-[state=checked]:border-accent data-[state=checked]:bg-accent",
        "data-[state=indeterminate]:border-accent data-[state=indeterminate]:bg-accent",
        "focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent",
        "disabled:cursor-not-allowed disabled:opacity-50",
        "group/checkbox",
        className,
      )}
      {...props}
    >
      <CheckboxPrimitive.Indicator className="flex items-center justify-center">
        <Check aria-hidden="true" style={markStroke} className="size-3 group-data-[state=indeterminate]/checkbox:hidden" />
        <Minus aria-hidden="true" style={markStroke} className="hidden size-3 group-data-[state=indeterminate]/checkbox:block" />
      </CheckboxPrimitive.Indicator>
    </CheckboxPrimitive.Root>
  );
}
