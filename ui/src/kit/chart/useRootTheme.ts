import { useSyncExternalStore } from "react";

// The theme is shown through the root element's data-theme attribute; watching the attribute keeps
// the kit independent of the shell that switches it.
function subscribe(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  return () => observer.disconnect();
}

function readRootTheme(): string | null {
  return document.documentElement.getAttribute("data-theme");
}

/** The root element's `data-theme`, following every change, for drawings that must repaint on a theme switch. */
export function useRootTheme(): string | null {
  return useSyncExternalStore(subscribe, readRootTheme, readRootTheme);
}
