// The one place that builds stores kept in local storage, so the `velmora-` keys, the stored shape
// {state, version} and what happens when storage fails are decided once.
import { create, type StateCreator, type StoreApi, type UseBoundStore } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";

export type StorageKey = `velmora-${string}`;

export interface PersistedStoreOptions<S, P> {
  /** The local-storage key. */
  key: StorageKey;
  /** The version written beside the stored part. */
  version: number;
  /** The part of the state that is stored. */
  partialize: (state: S) => P;
  /**
   * Turns what was read (the stored `state` and `version`, each undefined when the entry is missing
   * or unreadable) into the fields to merge over the defaults. It owns migration and must accept any value.
   */
  load: (state: unknown, version: unknown) => Partial<P>;
}

/** Reads an entry as JSON; a missing entry, unreadable storage or text that isn't JSON give undefined. */
function readEntry(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text === null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

function storageFor<S, P>(options: PersistedStoreOptions<S, P>): PersistStorage<Partial<P>> {
  return {
    getItem: (key) => {
      const entry = readEntry(key);
      const stored = typeof entry === "object" && entry !== null ? (entry as Record<string, unknown>) : {};
      return { state: options.load(stored.state, stored.version), version: options.version };
    },
    setItem: (key, value: StorageValue<Partial<P>>) => {
      // Storage that can't be written leaves the in-memory state working for this page.
      try {
        localStorage.setItem(key, JSON.stringify(value));
      } catch {
        /* ignored */
      }
    },
    removeItem: (key) => {
      try {
        localStorage.removeItem(key);
      } catch {
        /* ignored */
      }
    },
  };
}

/**
 * Creates a store whose `partialize`d part is written to local storage on every change and read back,
 * synchronously, when the store is created.
 */
export function createPersistedStore<S, P>(
  initializer: StateCreator<S, [], []>,
  options: PersistedStoreOptions<S, P>,
): UseBoundStore<StoreApi<S>> {
  return create<S>()(
    persist(initializer, {
      name: options.key,
      version: options.version,
      storage: storageFor(options),
      partialize: (state) => options.partialize(state) as Partial<P>,
      merge: (stored, current) => ({ ...current, ...(stored as Partial<P>) }),
    }) as StateCreator<S, [], []>,
  );
}
