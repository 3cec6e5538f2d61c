// FIXME: a minimal stand-in for the kit's Button and Input until they land; replace the imports.
import type { ButtonHTMLAttributes, InputHTMLAttributes } from "react";

type Variant = "primary" | "secondary" | "ghost" | "destructive" | "link";
type Size = "default" | "sm" | "icon" | "icon-sm" | "icon-xs";

export function Button({
  variant = "secondary",
  size = "default",
  className = "",
  type = "button",
  ...props
}: ButtonHTMLAttributes<HTMLButtonElement> & { variant?: Variant; size?: Size }) {
  return <button data-slot="button" data-variant={variant} data-size={size} type={type} className={className} {...props} />;
}

export function Input({ className = "", ...props }: InputHTMLAttributes<HTMLInputElement>) {
  return <input data-slot="input" className={className} {...props} />;
}
