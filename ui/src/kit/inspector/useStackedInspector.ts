import { useSyncExternalStore } from "react";
import { isStackedWindow } from "./inspectorWidth";

function subscribe(onChange: () => void): () => void {
  window.addEventListener("resize", onChange);
  return () => window.removeEventListener("resize", onChange);
}

/** Whether the window is narrow enough for the inspector to sit below the list, following resizes. */
export function useStackedInspector(): boolean {
  return useSyncExternalStore(subscribe, () => isStackedWindow(window.innerWidth));
}
