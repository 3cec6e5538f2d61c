// The user's switch for live updates and the beat of recent successful fetches that the status bar
// pulses with. Not persisted. Resuming fetches every used live entry at once (the live data cache
// follows this store).
import { create } from "zustand";

export interface PauseState {
  paused: boolean;
  setPaused: (paused: boolean) => void;
  /** Time (epoch milliseconds) of a recent successful fetch, moved at most once per `beatSpacingMs`. */
  lastBeat: number;
}

export const beatSpacingMs = 4000;

export const usePauseStore = create<PauseState>()((set) => ({
  paused: false,
  setPaused: (paused) => set({ paused }),
  lastBeat: 0,
}));
