import type { ReactNode } from "react";
import { Field } from "../../kit/Field";

/** A label above its control and, when given, a dim help line below it. */
export function FormField({
  label,
  htmlFor,
  help,
  children,
}: {
  label: ReactNode;
  htmlFor?: string;
  help?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <Field label={label} htmlFor={htmlFor} help={help}>
      {children}
    </Field>
  );
}

/** Two equal columns, for a pair of fields. */
export function FormRow({ children }: { children?: ReactNode }) {
  return <div className="grid grid-cols-2 gap-3">{children}</div>;
}
