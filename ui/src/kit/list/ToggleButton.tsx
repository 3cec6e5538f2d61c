import type { ComponentProps } from "react";
import { Button, type ButtonSize } from "../Button";
import { cn } from "../cn";

/** A secondary button that stays marked (accent border and text) while it is on. */
export function ToggleButton({
  pressed,
  onToggle,
  title,
  size = "sm",
  className,
  ...props
}: Omit<ComponentProps<"button">, "onClick" | "onToggle" | "aria-pressed"> & {
  pressed: boolean;
  onToggle: (next: boolean) => void;
  title: string;
  size?: ButtonSize;
}) {
  return (
    <Button
      variant="secondary"
      size={size}
      title={title}
      aria-pressed={pressed}
      onClick={() => onToggle(!pressed)}
      className={cn("aria-pressed:border-accent aria-pressed:text-accent-text", className)}
      {...props}
    />
  );
}
