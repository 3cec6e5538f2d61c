// Loads the quick-open palette out of the way of the first render: when it is first asked for, or
// when the page is first idle, whichever comes first. Once mounted it stays.
import { Suspense, useEffect, useState } from "react";
import { lazyOnce } from "../lazyOnce";
import { useUiStore } from "../uiStore";
import { featureSource } from "./featureSources";

/** Calls `run` once the page is idle (at the latest after 4 s), or after 1.5 s where there is no idle callback. */
export function whenIdle(run: () => void): () => void {
  if (typeof window.requestIdleCallback === "function") {
    const handle = window.requestIdleCallback(run, { timeout: 4000 });
    return () => window.cancelIdleCallback(handle);
  }
  const timer = setTimeout(run, 1500);
  return () => clearTimeout(timer);
}

export function PaletteHost() {
  const paletteOpen = useUiStore((state) => state.paletteOpen);
  const [idle, setIdle] = useState(false);
  useEffect(() => whenIdle(() => setIdle(true)), []);
  const [mounted, setMounted] = useState(false);
  if (!mounted && (paletteOpen || idle)) setMounted(true);
  const palette = featureSource("palette");
  if (!mounted || !palette) return null;
  const Palette = lazyOnce(palette);
  return (
    <Suspense fallback={null}>
      <Palette />
    </Suspense>
  );
}
