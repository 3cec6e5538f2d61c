// Where the connection dialogs' code comes from; each is loaded the first time it opens.
import type { ComponentType } from "react";

type Loader<P> = () => Promise<{ default: ComponentType<P> }>;

export interface ConnectionFormProps {
  onSaved: () => void;
  onCancel: () => void;
}

export interface EditConnectionDialogProps {
  id: string;
  duplicate: boolean;
  onClose: () => void;
}

export interface ImportExportDialogProps {
  onClose: () => void;
}

export interface ConnectionDialogLoaders {
  /** A new connection. */
  form?: Loader<ConnectionFormProps>;
  /** Editing or duplicating a saved connection. */
  edit?: Loader<EditConnectionDialogProps>;
  importExport?: Loader<ImportExportDialogProps>;
}

// The dialogs belong to the connections feature, above the shell: it registers its loaders when the
// page starts, and the host's loaders pass each first opening on to them. A dialog opened with
// nothing registered shows nothing.
const registered: ConnectionDialogLoaders = {};

function nothing(): null {
  return null;
}

function deferred<K extends keyof ConnectionDialogLoaders>(key: K): NonNullable<ConnectionDialogLoaders[K]> {
  const load = () => registered[key]?.() ?? Promise.resolve({ default: nothing });
  return load as NonNullable<ConnectionDialogLoaders[K]>;
}

export const connectionDialogLoaders: ConnectionDialogLoaders = {
  form: deferred("form"),
  edit: deferred("edit"),
  importExport: deferred("importExport"),
};

/** Called once by the connections feature with the loaders of its dialogs. */
export function registerConnectionDialogs(loaders: ConnectionDialogLoaders): void {
  Object.assign(registered, loaders);
}
