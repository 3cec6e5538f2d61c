// Which object dialog is open. No history: closing one shows no earlier dialog.
import { create } from "zustand";
import type { DialogContext, DialogKind } from "./dialogKinds";

export interface OpenDialog {
  kind: DialogKind;
  context: DialogContext;
}

interface DialogState {
  open: OpenDialog | null;
  show: (kind: DialogKind, context: DialogContext) => void;
  close: () => void;
}

export const useDialogStore = create<DialogState>()((set) => ({
  open: null,
  show: (kind, context) => set({ open: { kind, context } }),
  close: () => set({ open: null }),
}));

/** Opens an object dialog; one that is already open is replaced. */
export function openDialog(kind: DialogKind, context: DialogContext): void {
  useDialogStore.getState().show(kind, context);
}
