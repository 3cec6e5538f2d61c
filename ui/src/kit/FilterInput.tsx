import { useEffect, useRef } from "react";
import { cn, dataFont } from "./cn";

/**
 * A search field for narrowing a list. Escape with text in it clears the text and goes no further;
 * Escape on an empty field passes on, so it can still close the enclosing dialog.
 */
export function FilterInput({
  value,
  onChange,
  placeholder = "Filter",
  className,
}: {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  className?: string;
}) {
  const inputRef = useRef<HTMLInputElement>(null);
  const latest = useRef({ value, onChange });
  latest.current = { value, onChange };

  // Dialogs and menus listen for Escape on the document in the capture phase, before the key
  // reaches the field, so stopping it in the field's own handler would come too late. The window
  // sees it first.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.target !== inputRef.current) return;
      if (latest.current.value === "") return;
      event.preventDefault();
      event.stopPropagation();
      latest.current.onChange("");
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, []);

  return (
    <input
      ref={inputRef}
      type="search"
      data-slot="filter-input"
      value={value}
      onChange={(event) => onChange(event.target.value)}
      placeholder={placeholder}
      // The placeholder is the field's only label; not every reader falls back to it.
      aria-label={placeholder}
      spellCheck={false}
      autoComplete="off"
      className={cn(
        "h-7 w-56 shrink-0 rounded-md border border-field-line bg-field px-2 text-sm text-fg outline-none",
        dataFont,
        "transition-colors duration-100 placeholder:font-sans placeholder:text-fg-3",
        "focus-visible:border-accent focus-visible:ring-2 focus-visible:ring-accent/30",
        // The engine's own clear button would duplicate Escape and take width from the text.
        "[&::-webkit-search-cancel-button]:hidden",
        className,
      )}
    />
  );
}
