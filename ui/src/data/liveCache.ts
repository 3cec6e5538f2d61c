// The live data cache: one entry per key holding the last answer, its error and its polling state.
// Views read it through `useLive`; writes mark entries stale with `invalidateLive`; a disconnect removes
// a connection's entries with `dropLive`. Keys begin with the connection id and a colon, so one prefix
// reaches every entry of a connection. One timer per entry and one request per key; no global loop.
import { useCallback, useEffect, useSyncExternalStore } from "react";
import { beatSpacingMs, usePauseStore } from "./pauseStore";

/** The interval `useLive` polls at unless told otherwise; the status bar shows it. */
export const defaultIntervalMs = 5000;
const backoffCapMs = 60000;

interface LiveEntry {
  data: unknown;
  error: string | null;
  /** Epoch milliseconds of the last success; 0 = never loaded, or marked stale while unused. */
  updatedAt: number;
  loading: boolean;
  fetcher: () => Promise<unknown>;
  /** 0 = fetch once, no polling. */
  interval: number;
  /** Mounted, enabled users. */
  active: number;
  listeners: Set<() => void>;
  timer: ReturnType<typeof setTimeout> | null;
  inflight: Promise<void> | null;
  failures: number;
  version: number;
}

const liveCache = new Map<string, LiveEntry>();

function pageHidden(): boolean {
  return typeof document !== "undefined" && document.visibilityState === "hidden";
}

function notify(entry: LiveEntry): void {
  entry.version += 1;
  for (const listener of [...entry.listeners]) listener();
}

function cancelTimer(entry: LiveEntry): void {
  if (entry.timer === null) return;
  clearTimeout(entry.timer);
  entry.timer = null;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && Object.getPrototypeOf(value) === Object.prototype;
}

/**
 * The new answer with every part equal to the old one replaced by the old one, so unchanged parts keep
 * their identity and what views derive from them is not recomputed.
 */
export function shareStructure(previous: unknown, next: unknown): unknown {
  if (Object.is(previous, next)) return previous;
  if (Array.isArray(previous) && Array.isArray(next)) {
    const shared = next.map((item, index) => shareStructure(previous[index], item));
    const same = shared.length === previous.length && shared.every((item, index) => item === previous[index]);
    return same ? previous : shared;
  }
  if (isPlainObject(previous) && isPlainObject(next)) {
    const keys = Object.keys(next);
    const shared: Record<string, unknown> = {};
    for (const key of keys) shared[key] = shareStructure(previous[key], next[key]);
    const same =
      keys.length === Object.keys(previous).length &&
      keys.every((key) => key in previous && shared[key] === previous[key]);
    return same ? previous : shared;
  }
  return next;
}

/** Fetches an entry unless another request runs for it; the promise never rejects. */
function fetchEntry(key: string, entry: LiveEntry, forced: boolean): Promise<void> {
  // An entry dropped meanwhile is no longer the key's: nothing of it reaches a view again.
  if (liveCache.get(key) !== entry) return Promise.resolve();
  if (entry.inflight) return entry.inflight;
  if (!forced && (entry.active === 0 || pageHidden() || usePauseStore.getState().paused)) return Promise.resolve();

  entry.loading = true;
  if (entry.updatedAt === 0) notify(entry);
  const request = (async () => {
    try {
      const answer = await entry.fetcher();
      entry.data = shareStructure(entry.data, answer);
      entry.error = null;
      entry.updatedAt = Date.now();
      entry.failures = 0;
      if (entry.updatedAt - usePauseStore.getState().lastBeat >= beatSpacingMs) {
        usePauseStore.setState({ lastBeat: entry.updatedAt });
      }
    } catch (error) {
      entry.error = error instanceof Error ? error.message : String(error);
      entry.failures += 1;
    } finally {
      entry.loading = false;
      entry.inflight = null;
      notify(entry);
      if (entry.interval > 0 && liveCache.get(key) === entry) schedule(key, entry, nextDelay(entry));
    }
  })();
  entry.inflight = request;
  return request;
}

/** The interval after a success; after failures, doubling per failure up to the cap. */
function nextDelay(entry: LiveEntry): number {
  if (entry.failures === 0) return entry.interval;
  return Math.min(entry.interval * 2 ** entry.failures, backoffCapMs);
}

/** Replaces the entry's pending timer by one unforced fetch after `delay`, if anyone uses the entry. */
function schedule(key: string, entry: LiveEntry, delay: number): void {
  cancelTimer(entry);
  if (entry.active === 0) return;
  entry.timer = setTimeout(() => {
    entry.timer = null;
    void fetchEntry(key, entry, false);
  }, delay);
}

function scheduleUsed(due: (entry: LiveEntry, age: number) => boolean): void {
  const now = Date.now();
  for (const [key, entry] of liveCache) {
    if (entry.active > 0 && due(entry, now - entry.updatedAt)) schedule(key, entry, 0);
  }
}

// Hidden pages skip their fetches without rescheduling; coming back fetches what fell due meanwhile.
if (typeof document !== "undefined") {
  document.addEventListener("visibilitychange", () => {
    if (!pageHidden()) scheduleUsed((entry, age) => age > entry.interval);
  });
}

// Resuming live updates fetches every used entry at once.
usePauseStore.subscribe((state, previous) => {
  if (previous.paused && !state.paused) scheduleUsed(() => true);
});

function ensureEntry(key: string, fetcher: () => Promise<unknown>, interval: number): LiveEntry {
  let entry = liveCache.get(key);
  if (!entry) {
    entry = {
      data: undefined,
      error: null,
      updatedAt: 0,
      loading: false,
      fetcher,
      interval,
      active: 0,
      listeners: new Set(),
      timer: null,
      inflight: null,
      failures: 0,
      version: 0,
    };
    liveCache.set(key, entry);
  }
  // The last rendered user's fetcher and interval are the ones used.
  entry.fetcher = fetcher;
  entry.interval = interval;
  return entry;
}

function forEachMatching(prefix: string, action: (key: string, entry: LiveEntry) => void): void {
  for (const [key, entry] of [...liveCache]) if (key.startsWith(prefix)) action(key, entry);
}

/** Refetches every used entry whose key starts with the prefix; the unused ones load when next shown. */
export function invalidateLive(prefix: string): void {
  forEachMatching(prefix, (key, entry) => {
    if (entry.active > 0) void fetchEntry(key, entry, true);
    else entry.updatedAt = 0;
  });
}

/** Removes every entry whose key starts with the prefix; a request in flight runs on, its answer lost. */
export function dropLive(prefix: string): void {
  forEachMatching(prefix, (key, entry) => {
    cancelTimer(entry);
    liveCache.delete(key);
  });
}

/**
 * Removes the entry of exactly this key once nobody uses it: a list that moved on leaves its old page
 * behind, but another view showing that page (or this one, come back to it) keeps it polling.
 */
export function dropUnusedLive(key: string): void {
  const entry = liveCache.get(key);
  if (!entry || entry.active > 0) return;
  cancelTimer(entry);
  liveCache.delete(key);
}

export interface LiveOptions {
  /** Milliseconds between fetches; 0 fetches once. Defaults to `defaultIntervalMs`. */
  interval?: number;
  /** A disabled user reads the kept data but fetches nothing (a hidden tab, a closed tree node). */
  enabled?: boolean;
}

export interface LiveResult<T> {
  data: T | undefined;
  error: string | null;
  loading: boolean;
  updatedAt: number;
  /** Fetches now (or joins the running request); never rejects. */
  refresh: () => Promise<void>;
}

/** The live answer of `key`; a null key reads and fetches nothing. */
export function useLive<T>(key: string | null, fetcher: () => Promise<T>, options: LiveOptions = {}): LiveResult<T> {
  const interval = options.interval ?? defaultIntervalMs;
  const enabled = options.enabled ?? true;
  const entry = key === null ? null : ensureEntry(key, fetcher, interval);

  const subscribe = useCallback(
    (listener: () => void) => {
      if (!entry) return () => {};
      entry.listeners.add(listener);
      return () => entry.listeners.delete(listener);
    },
    [entry],
  );
  useSyncExternalStore(subscribe, () => entry?.version ?? 0);

  // Counts this user while it is mounted and enabled. A pause doesn't re-run it: a paused timer is
  // skipped when it fires, and resuming schedules every used entry itself, which a re-run here would
  // cancel again along with the old timer.
  useEffect(() => {
    if (key === null || entry === null || !enabled) return;
    entry.active += 1;
    const age = Date.now() - entry.updatedAt;
    const due = entry.updatedAt === 0 || (entry.interval > 0 && age >= entry.interval);
    if (due && !usePauseStore.getState().paused) schedule(key, entry, 0);
    else if (entry.timer === null && entry.inflight === null && entry.interval > 0) {
      schedule(key, entry, Math.max(0, entry.interval - age));
    }
    return () => {
      entry.active -= 1;
      if (entry.active === 0) cancelTimer(entry);
    };
  }, [key, entry, enabled]);

  const refresh = useCallback(() => {
    if (key === null) return Promise.resolve();
    const current = liveCache.get(key);
    return current ? fetchEntry(key, current, true) : Promise.resolve();
  }, [key]);

  if (!entry) return { data: undefined, error: null, loading: false, updatedAt: 0, refresh };
  return {
    data: entry.data as T | undefined,
    error: entry.error,
    loading: entry.loading,
    updatedAt: entry.updatedAt,
    refresh,
  };
}
