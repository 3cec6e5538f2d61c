import { useId, type ReactNode } from "react";
import { cn } from "./cn";
import { Label } from "./Label";

/**
 * A labelled form row: label, control, optional help line. With `htmlFor` the label names that
 * control; without it the whole field is a group named by the label.
 */
export function Field({
  label,
  htmlFor,
  help,
  className,
  children,
}: {
  label: ReactNode;
  htmlFor?: string;
  help?: ReactNode;
  className?: string;
  children?: ReactNode;
}) {
  const labelId = useId();
  const helpLine =
    help != null ? (
      <div className="flex items-center gap-[5px] text-xs text-fg-3 [&_svg]:size-3 [&_svg]:shrink-0">{help}</div>
    ) : null;

  if (htmlFor) {
    return (
      <div data-slot="field" className={cn("flex flex-col gap-1.5", className)}>
        <Label htmlFor={htmlFor}>{label}</Label>
        {children}
        {helpLine}
      </div>
    );
  }
  return (
    <div data-slot="field" role="group" aria-labelledby={labelId} className={cn("flex flex-col gap-1.5", className)}>
      <div id={labelId} className="text-sm font-medium text-fg">
        {label}
      </div>
      {children}
      {helpLine}
    </div>
  );
}

/** A small heading between the parts of a form. */
export function SectionTitle({ children }: { children?: ReactNode }) {
  return <h3 className="mt-1 -mb-1.5 text-sm font-semibold text-fg-2">{children}</h3>;
}
