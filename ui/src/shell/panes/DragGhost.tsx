import { useTabDragStore } from "./tabDragStore";

/** The dragged tab's title, following the pointer; it never takes the pointer itself. */
export function DragGhost() {
  const tabId = useTabDragStore((state) => state.tabId);
  const label = useTabDragStore((state) => state.label);
  const x = useTabDragStore((state) => state.x);
  const y = useTabDragStore((state) => state.y);
  if (tabId === null) return null;
  return (
    <div
      data-slot="drag-ghost"
      aria-hidden="true"
      style={{ left: x + 12, top: y + 10 }}
      className="pointer-events-none fixed z-[100] max-w-72 truncate rounded-md border border-line bg-panel px-2 py-1 text-sm text-fg shadow-overlay"
    >
      {label}
    </div>
  );
}
