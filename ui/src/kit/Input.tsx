import { useCallback, useLayoutEffect, useRef, type ComponentProps, type Ref } from "react";
import { cn } from "./cn";
import { fieldLook } from "./fieldLook";

export function Input({ className, type = "text", ...props }: ComponentProps<"input">) {
  return <input data-slot="input" type={type} className={cn("h-8 w-full min-w-0 px-2.5", fieldLook, className)} {...props} />;
}

// Grows the box to its content, measured by hand so it doesn't depend on the engine supporting
// `field-sizing: content`.
function fitToContent(textarea: HTMLTextAreaElement): void {
  // A hidden field measures 0; it is fitted again on its next input or value change.
  if (textarea.getClientRects().length === 0) return;
  textarea.style.height = "auto";
  const borders = textarea.offsetHeight - textarea.clientHeight;
  textarea.style.height = `${textarea.scrollHeight + borders}px`;
}

function assignRef<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === "function") ref(value);
  else if (ref) ref.current = value;
}

export function Textarea({ className, ref, onInput, ...props }: ComponentProps<"textarea">) {
  const own = useRef<HTMLTextAreaElement | null>(null);
  const setRef = useCallback(
    (node: HTMLTextAreaElement | null) => {
      own.current = node;
      assignRef(ref, node);
    },
    [ref],
  );

  // A controlled value can change without an input event (a reset, a loaded record).
  useLayoutEffect(() => {
    if (own.current) fitToContent(own.current);
  }, [props.value]);

  return (
    <textarea
      data-slot="textarea"
      ref={setRef}
      onInput={(event) => {
        fitToContent(event.currentTarget);
        onInput?.(event);
      }}
      className={cn("min-h-16 w-full min-w-0 resize-none overflow-hidden px-2.5 py-2", fieldLook, className)}
      {...props}
    />
  );
}
