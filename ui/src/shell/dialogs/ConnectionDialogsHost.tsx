// All the interface's modal hosts in their stacking order: at most one connection dialog, then the
// object dialog, then the confirmation, so a confirmation always lies above the dialog that asked it.
import { lazy, Suspense } from "react";
import { useUiStore } from "../uiStore";
import { ConfirmHost } from "./ConfirmHost";
import { connectionDialogLoaders } from "./connectionDialogs";
import { ObjectDialogHost } from "./ObjectDialogHost";

const { form, edit, importExport } = connectionDialogLoaders;
const ConnectionForm = form && lazy(form);
const EditConnectionDialog = edit && lazy(edit);
const ConnectionsImportExportDialog = importExport && lazy(importExport);

function ConnectionDialog() {
  const dialog = useUiStore((state) => state.connectionDialog);
  const importExportOpen = useUiStore((state) => state.importExportOpen);
  const setConnectionDialog = useUiStore((state) => state.setConnectionDialog);
  const setImportExportOpen = useUiStore((state) => state.setImportExportOpen);
  const closeConnectionDialog = () => setConnectionDialog(null);

  if (dialog) {
    if (dialog.mode === "new") {
      return ConnectionForm ? <ConnectionForm onSaved={closeConnectionDialog} onCancel={closeConnectionDialog} /> : null;
    }
    if (dialog.id === undefined || !EditConnectionDialog) return null;
    // Keyed, so that switching between editing and duplicating, or to another profile, starts afresh.
    return (
      <EditConnectionDialog
        key={`${dialog.mode}:${dialog.id}`}
        id={dialog.id}
        duplicate={dialog.mode === "duplicate"}
        onClose={closeConnectionDialog}
      />
    );
  }
  if (importExportOpen && ConnectionsImportExportDialog) {
    return <ConnectionsImportExportDialog onClose={() => setImportExportOpen(false)} />;
  }
  return null;
}

export function ConnectionDialogsHost() {
  return (
    <>
      <Suspense fallback={null}>
        <ConnectionDialog />
      </Suspense>
      <ObjectDialogHost />
      <ConfirmHost />
    </>
  );
}
