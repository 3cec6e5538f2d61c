// The look shared by text fields and the select trigger: border, background, focus, invalid and
// disabled states.
export const fieldLook = [
  "rounded-md border border-field-line bg-field text-base text-fg outline-none",
  "transition-[border-color,box-shadow] duration-100 placeholder:text-fg-3",
  "focus-visible:border-accent focus-visible:ring-2 focus-visible:ring-accent/30",
  "aria-invalid:border-danger aria-invalid:ring-2 aria-invalid:ring-danger/25",
  "disabled:cursor-not-allowed disabled:opacity-50",
].join(" ");
