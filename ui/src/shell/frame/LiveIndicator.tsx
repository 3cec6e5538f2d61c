// The status bar's switch for live updates, with a short pulse each time views refreshed.
import { useEffect, useRef, useState } from "react";
import { cn } from "../../kit/cn";
import { defaultIntervalMs } from "../../data/liveCache";
import { usePauseStore } from "../../data/pauseStore";

const pulseMs = 700;

export function LiveIndicator() {
  const paused = usePauseStore((state) => state.paused);
  const lastBeat = usePauseStore((state) => state.lastBeat);
  const setPaused = usePauseStore((state) => state.setPaused);
  const [pulsing, setPulsing] = useState(false);
  const seenBeat = useRef(lastBeat);

  useEffect(() => {
    const beat = lastBeat !== seenBeat.current;
    seenBeat.current = lastBeat;
    if (!beat || paused) return;
    setPulsing(true);
    const timer = setTimeout(() => setPulsing(false), pulseMs);
    // A newer beat or a pause ends this pulse.
    return () => {
      clearTimeout(timer);
      setPulsing(false);
    };
  }, [lastBeat, paused]);

  const seconds = defaultIntervalMs / 1000;
  return (
    <button
      type="button"
      aria-pressed={!paused}
      title={paused ? "Live updates are paused. Click to resume." : `Views refresh every ${seconds} s. Click to pause.`}
      onClick={() => setPaused(!paused)}
      className="flex h-[22px] items-center gap-1.5 rounded-sm px-2 outline-none hover:bg-hover hover:text-fg focus-visible:outline-2 focus-visible:outline-accent"
    >
      <span
        aria-hidden="true"
        data-pulse={pulsing || undefined}
        className={cn(
          "size-1.5 rounded-full transition-shadow duration-300",
          paused ? "bg-fg-3 opacity-60" : "bg-ok",
          pulsing && "shadow-[0_0_0_2.5px_color-mix(in_srgb,var(--ok)_35%,transparent)]",
        )}
      />
      {paused ? "Paused" : `Live · ${seconds}s`}
    </button>
  );
}
