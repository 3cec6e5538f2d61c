import { Slot } from "@radix-ui/react-slot";
import type { ComponentProps } from "react";
import { cn } from "./cn";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "destructive" | "link";
export type ButtonSize = "default" | "sm" | "icon" | "icon-sm" | "icon-xs";

const base = [
  "inline-flex shrink-0 items-center justify-center gap-1.5 rounded-md whitespace-nowrap",
  "transition-colors duration-100 outline-none",
  "focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent",
  "disabled:pointer-events-none disabled:opacity-45",
  "[&_svg]:pointer-events-none [&_svg]:shrink-0",
].join(" ");

const variants: Record<ButtonVariant, string> = {
  primary: cn(
    "bg-accent font-medium text-white hover:bg-accent-hover",
    // A key cap inside turns translucent white.
    "[&_[data-slot=kbd]]:border-white/30 [&_[data-slot=kbd]]:bg-white/15 [&_[data-slot=kbd]]:text-white",
  ),
  secondary: "border border-field-line text-fg hover:bg-hover",
  ghost: "text-fg-2 hover:bg-hover hover:text-fg aria-expanded:bg-hover aria-expanded:text-fg aria-pressed:bg-hover aria-pressed:text-fg data-[state=open]:bg-hover data-[state=open]:text-fg",
  destructive: "bg-danger font-medium text-white hover:bg-danger/90",
  link: "text-accent-text underline-offset-4 hover:underline",
};

const sizes: Record<ButtonSize, string> = {
  default: "h-7 px-2.5 text-base [&_svg:not([class*='size-'])]:size-4",
  sm: "h-6 gap-1 px-2 text-sm [&_svg:not([class*='size-'])]:size-3.5",
  icon: "size-7 [&_svg:not([class*='size-'])]:size-4",
  "icon-sm": "size-6 [&_svg:not([class*='size-'])]:size-3.5",
  "icon-xs": "size-5 rounded-sm [&_svg:not([class*='size-'])]:size-3",
};

// A link has no height or padding of its own: it sits in running text.
const linkSizes: Record<ButtonSize, string> = {
  default: "text-base [&_svg:not([class*='size-'])]:size-4",
  sm: "gap-1 text-sm [&_svg:not([class*='size-'])]:size-3.5",
  icon: "[&_svg:not([class*='size-'])]:size-4",
  "icon-sm": "[&_svg:not([class*='size-'])]:size-3.5",
  "icon-xs": "rounded-sm [&_svg:not([class*='size-'])]:size-3",
};

function buttonClasses(variant: ButtonVariant = "secondary", size: ButtonSize = "default"): string {
  return cn(base, variants[variant], variant === "link" ? linkSizes[size] : sizes[size]);
}

export function Button({
  variant = "secondary",
  size = "default",
  asChild = false,
  className,
  ...props
}: ComponentProps<"button"> & { variant?: ButtonVariant; size?: ButtonSize; asChild?: boolean }) {
  const Component = asChild ? Slot : "button";
  return (
    <Component
      data-slot="button"
      data-variant={variant}
      data-size={size}
      className={cn(buttonClasses(variant, size), className)}
      {...props}
    />
  );
}
