// The object dialogs the interface can open, and what each one is handed. Plain types, no React.

/** Every object dialog kind, in the order of the table that names their dialogs. */
export const dialogKinds = [
  "create-vhost",
  "create-user",
  "create-policy",
  "create-upstream",
  "create-shovel",
  "create-queue",
  "create-exchange",
  "create-binding",
  "delete-exchange",
  "purge-queue",
  "delete-queue",
  "move-messages",
  "publish",
] as const;

export type DialogKind = (typeof dialogKinds)[number];

/** What an object dialog receives as `context`. */
export interface DialogContext {
  connectionId: string;
  vhost?: string;
  /** The object's name. */
  name?: string;
  /** Kind-specific, for example {type: "stream"} for a new stream. */
  data?: unknown;
}

/** The props of every object dialog. */
export interface ObjectDialogProps {
  context: DialogContext;
  onClose: () => void;
}
