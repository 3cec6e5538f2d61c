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

// FIXME: filled in when the connection form and the import and export dialog land; until then
// these dialogs open nothing.
export const connectionDialogLoaders: ConnectionDialogLoaders = {};
