// The inspector's width is the frame's stored interface state, which lives above the kit. The frame
// hands it down through this context; without a provider each inspector keeps its own width.
import { createContext, useMemo, type ReactNode } from "react";

export interface InspectorWidthSource {
  width: number;
  setWidth: (width: number) => void;
}

export const InspectorWidthContext = createContext<InspectorWidthSource | null>(null);

/** Gives every inspector below it `width`, and reports the widths the user chooses to `onWidthChange`. */
export function InspectorWidthProvider({
  width,
  onWidthChange,
  children,
}: {
  width: number;
  onWidthChange: (width: number) => void;
  children: ReactNode;
}) {
  const source = useMemo(() => ({ width, setWidth: onWidthChange }), [width, onWidthChange]);
  return <InspectorWidthContext.Provider value={source}>{children}</InspectorWidthContext.Provider>;
}
