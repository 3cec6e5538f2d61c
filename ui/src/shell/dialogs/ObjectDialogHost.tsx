// Shows the open object dialog, if any, loading its code on first use.
import { lazy, Suspense, useState, type ComponentType, type LazyExoticComponent } from "react";
import { dialogKinds, type DialogKind, type ObjectDialogProps } from "./dialogKinds";
import { useDialogStore, type OpenDialog } from "./dialogStore";
import { objectDialogLoaders } from "./objectDialogs";

type LazyDialog = LazyExoticComponent<ComponentType<ObjectDialogProps>>;

// One lazy component per kind, made once, so a dialog's code is fetched only the first time.
const lazyDialogs = new Map<DialogKind, LazyDialog>(
  dialogKinds.flatMap((kind) => {
    const loader = objectDialogLoaders[kind];
    return loader ? [[kind, lazy(loader)] as const] : [];
  }),
);

// Counts openings, so that each one (also of the same kind) mounts a fresh dialog.
function useOpening(open: OpenDialog | null): number {
  const [seen, setSeen] = useState({ open, count: 0 });
  if (seen.open !== open) {
    const next = { open, count: seen.count + 1 };
    setSeen(next);
    return next.count;
  }
  return seen.count;
}

export function ObjectDialogHost() {
  const open = useDialogStore((state) => state.open);
  const close = useDialogStore((state) => state.close);
  const opening = useOpening(open);
  if (!open) return null;
  const Dialog = lazyDialogs.get(open.kind);
  if (!Dialog) return null;
  return (
    <Suspense fallback={null}>
      <Dialog key={opening} context={open.context} onClose={close} />
    </Suspense>
  );
}
