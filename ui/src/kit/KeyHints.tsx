import type { ReactNode } from "react";

/** A small key cap for the hints footer. */
export function HintKey({ children }: { children?: ReactNode }) {
  return (
    <kbd
      data-slot="hint-key"
      className="inline-flex h-4 min-w-4 items-center justify-center rounded-xs border border-line bg-panel px-1 font-sans text-[10px] leading-none"
    >
      {children}
    </kbd>
  );
}

/** A footer row naming the keys of a view's actions. */
export function KeyHints({ hints }: { hints: readonly { label: ReactNode; key: ReactNode }[] }) {
  return (
    <div
      data-slot="key-hints"
      className="flex shrink-0 flex-wrap items-center gap-x-3 gap-y-1 border-t border-line px-3 py-1.5 text-xs text-fg-3"
    >
      {hints.map((hint, index) => (
        <span key={index} className="inline-flex items-center gap-1.5">
          <span>{hint.label}</span>
          <HintKey>{hint.key}</HintKey>
        </span>
      ))}
    </div>
  );
}

/** A key cap, as in menus and buttons; inside a primary button it turns translucent white. */
export function Kbd({ children }: { children?: ReactNode }) {
  return (
    <kbd
      data-slot="kbd"
      className="inline-flex h-[18px] min-w-[18px] items-center justify-center rounded-sm border border-b-2 border-line bg-editor px-1 font-sans text-2xs font-medium text-fg-2"
    >
      {children}
    </kbd>
  );
}
