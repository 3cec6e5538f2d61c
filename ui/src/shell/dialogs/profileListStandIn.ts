// FIXME: stands in for the connections store's profile list until that store lands; replace the imports.
import { create } from "zustand";
import type { ConnectionSummary } from "../../data/profiles";

export const useConnectionsStore = create<{ profiles: ConnectionSummary[] }>()(() => ({ profiles: [] }));
