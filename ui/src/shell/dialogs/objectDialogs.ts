// Where each object dialog's code comes from; it is loaded the first time the dialog opens. The
// dialogs belong to the features above the shell, which register them while the page starts.
import type { ComponentType } from "react";
import { createRegistry } from "../registry";
import type { DialogKind, ObjectDialogProps } from "./dialogKinds";

export type ObjectDialogLoader = () => Promise<{ default: ComponentType<ObjectDialogProps> }>;

const objectDialogLoaders = createRegistry<DialogKind, ObjectDialogLoader>("The object dialog");

/** Called by a feature's index with the loaders of its dialogs; a kind registered twice throws. */
export const registerObjectDialogs = objectDialogLoaders.register;

/** The loader registered for a kind; a kind without one opens nothing. */
export const objectDialogLoader = objectDialogLoaders.lookup;
