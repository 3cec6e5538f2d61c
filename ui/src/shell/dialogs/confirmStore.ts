// The one pending confirmation and the way it is answered.
import { create } from "zustand";
import type { ConfirmRequest } from "./confirmRequest";

interface PendingConfirm {
  request: ConfirmRequest;
  settle: (value: boolean) => void;
}

interface ConfirmState {
  pending: PendingConfirm | null;
  /** Settles the pending request with `value` and clears it. */
  answer: (value: boolean) => void;
}

export const useConfirmStore = create<ConfirmState>()((set, get) => ({
  pending: null,
  answer: (value) => {
    const { pending } = get();
    if (!pending) return;
    set({ pending: null });
    pending.settle(value);
  },
}));

/**
 * Asks the user; resolves with their choice. A request still pending is answered false first, so
 * only the newest question is ever on screen.
 */
export function confirm(request: ConfirmRequest): Promise<boolean> {
  return new Promise((resolve) => {
    useConfirmStore.getState().pending?.settle(false);
    useConfirmStore.setState({ pending: { request, settle: resolve } });
  });
}
