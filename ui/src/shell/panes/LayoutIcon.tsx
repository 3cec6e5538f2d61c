import { layouts, type PaneLayoutId } from "./paneLayout";

// x, y, width, height of each pane's outline in a 16 × 16 box.
const rectangles: Record<PaneLayoutId, readonly (readonly [number, number, number, number])[]> = {
  single: [[2, 2, 12, 12]],
  cols2: [
    [2, 2, 5.5, 12],
    [8.5, 2, 5.5, 12],
  ],
  cols3: [
    [2, 2, 3.33, 12],
    [6.33, 2, 3.33, 12],
    [10.67, 2, 3.33, 12],
  ],
  grid: [
    [2, 2, 5.5, 5.5],
    [8.5, 2, 5.5, 5.5],
    [2, 8.5, 5.5, 5.5],
    [8.5, 8.5, 5.5, 5.5],
  ],
};

/** The outline of a layout's panes. Decorative: the caller names the layout. */
export function LayoutIcon({ layout, className }: { layout: PaneLayoutId; className?: string }) {
  return (
    <svg
      viewBox="0 0 16 16"
      aria-hidden="true"
      data-layout={layouts[layout].id}
      className={className ?? "size-4"}
      fill="none"
      stroke="currentColor"
      strokeWidth={1.3}
    >
      {rectangles[layout].map(([x, y, width, height], index) => (
        <rect key={index} x={x} y={y} width={width} height={height} rx={1.2} />
      ))}
    </svg>
  );
}
