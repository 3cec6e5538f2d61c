// Where each object dialog's code comes from; it is loaded the first time the dialog opens.
import type { ComponentType } from "react";
import type { DialogKind, ObjectDialogProps } from "./dialogKinds";

export type ObjectDialogLoader = () => Promise<{ default: ComponentType<ObjectDialogProps> }>;

// FIXME: each kind gets its loader here when the view that owns its dialog lands; until then a kind
// without one opens nothing.
export const objectDialogLoaders: Partial<Record<DialogKind, ObjectDialogLoader>> = {};
