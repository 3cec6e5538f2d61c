// A small floating panel beside its trigger.
import * as PopoverPrimitive from "@radix-ui/react-popover";
import type { ComponentProps } from "react";
import { cn } from "../cn";

export const Popover = PopoverPrimitive.Root;
export const PopoverTrigger = PopoverPrimitive.Trigger;
export const PopoverAnchor = PopoverPrimitive.Anchor;

// Classes don't override each other here (no class merging), so the default width steps aside for a
// width the caller gives.
function hasOwnWidth(className: string | undefined): boolean {
  return /(^|\s)w-/.test(className ?? "");
}

/** 288 px wide unless the caller's class gives a width. */
export function PopoverContent({ className, align = "center", sideOffset = 4, ...props }: ComponentProps<typeof PopoverPrimitive.Content>) {
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        align={align}
        sideOffset={sideOffset}
        className={cn(
          "z-50 rounded-lg border border-line bg-popover p-3 text-fg shadow-overlay outline-none",
          !hasOwnWidth(className) && "w-72",
          className,
        )}
        {...props}
      />
    </PopoverPrimitive.Portal>
  );
}
