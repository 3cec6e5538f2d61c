// A table that features above the shell fill in while the page starts and that the shell's hosts read
// when they render, so a feature registered after a host's module loaded is still found.

/** A table of entries keyed by kind; registering a kind twice is a programming error. */
export interface Registry<K extends string, V> {
  /** Adds the entries; throws naming the kind when one is already there. */
  register: (entries: Partial<Record<K, V>>) => void;
  lookup: (kind: K) => V | undefined;
}

export function createRegistry<K extends string, V>(what: string): Registry<K, V> {
  const entries = new Map<K, V>();
  return {
    register(added) {
      const kinds = Object.keys(added) as K[];
      const taken = kinds.find((kind) => entries.has(kind));
      if (taken !== undefined) throw new Error(`${what} "${taken}" is registered twice`);
      for (const kind of kinds) {
        const entry = added[kind];
        if (entry !== undefined) entries.set(kind, entry);
      }
    },
    lookup: (kind) => entries.get(kind),
  };
}
