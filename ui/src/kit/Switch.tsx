import * as SwitchPrimitive from "@radix-ui/react-switch";
import type { ComponentProps } from "react";
import { cn } from "./cn";

export type SwitchSize = "default" | "sm";

/** An on/off switch over the accessible primitive. */
export function Switch({
  className,
  size = "default",
  ...props
}: ComponentProps<typeof SwitchPrimitive.Root> & { size?: SwitchSize }) {
  const small = size === "sm";
  return (
    <SwitchPrimitive.Root
      data-slot="switch"
      data-size={size}
      className={cn(
        "peer inline-flex shrink-0 items-center rounded-full p-px outline-none transition-colors duration-150",
        small ? "h-3.5 w-6" : "h-[18px] w-[30px]",
        "data-[state=checked]:bg-accent data-[state=unchecked]:bg-field-line",
        "focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent",
        "disabled:cursor-not-allowed disabled:opacity-50",
        className,
      )}
      {...props}
    >
      <SwitchPrimitive.Thumb
        data-slot="switch-thumb"
        className={cn(
          "pointer-events-none block rounded-full bg-white shadow-[0_1px_2px_rgb(0_0_0/30%)]",
          "transition-transform duration-150 ease-out-expo",
          small ? "size-3" : "size-3.5",
          // 2 px from the left edge when off (1 px padding plus 1 px). On, the default thumb moves
          // 12 px; the small one moves 8 px, which leaves it 2 px from the right edge as well,
          // where 12 px would push it past the pill.
          "translate-x-px",
          small ? "data-[state=checked]:translate-x-[9px]" : "data-[state=checked]:translate-x-[13px]",
        )}
      />
    </SwitchPrimitive.Root>
  );
}
