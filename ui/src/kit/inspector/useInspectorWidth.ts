import { useContext, useState } from "react";
import { resetInspectorWidth } from "./inspectorWidth";
import { InspectorWidthContext, type InspectorWidthSource } from "./inspectorWidthContext";

/** The stored inspector width from the nearest provider, else one of the inspector's own. */
export function useInspectorWidth(): InspectorWidthSource {
  const shared = useContext(InspectorWidthContext);
  const [width, setWidth] = useState(resetInspectorWidth);
  return shared ?? { width, setWidth };
}
