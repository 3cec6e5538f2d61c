// The data table and the windowing it shares with the Explorer's long lists.
export { DataTable, type DataTableProps } from "./DataTable";
export type { Column, RowTone, SortState, SortValue } from "./columns";
export { compareValues } from "./sorting";
export { useVirtualRows, type VirtualRows } from "./useVirtualRows";
export { useTreeWindow, treeScrollerAttribute } from "./useTreeWindow";
export { visibleWindow, type ExpandedBlock, type RowWindow, type Viewport } from "./visibleWindow";
