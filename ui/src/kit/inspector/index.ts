// The row inspector, its resize handle and the context through which the frame hands it its stored width.
export { Inspector, type InspectorProps } from "./Inspector";
export { InspectorResizer } from "./InspectorResizer";
export { InspectorWidthProvider, type InspectorWidthSource } from "./inspectorWidthContext";
export { clampInspectorWidth, maxInspectorWidth, minInspectorWidth, resetInspectorWidth } from "./inspectorWidth";
