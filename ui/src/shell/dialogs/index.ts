// The dialog kit, the hosts, and the questions and checks that guard writes and destructive actions.
export { Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "./dialogKit";
export { DialogFrame, type DialogFrameProps } from "./DialogFrame";
export { ConnectionDialogsHost } from "./ConnectionDialogsHost";
export { dialogKinds, type DialogContext, type DialogKind, type ObjectDialogProps } from "./dialogKinds";
export { openDialog } from "./dialogStore";
export { confirm } from "./confirmStore";
export type { ConfirmRequest, DestructiveAction } from "./confirmRequest";
export { confirmDestructive, isReadOnly } from "./safety";
export { useTypedGuard, type TypedGuard } from "./useTypedGuard";
