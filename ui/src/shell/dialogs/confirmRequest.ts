// What a confirmation asks, and the request a destructive action makes of it. Plain logic, no React.

/** One question for the confirmation dialog. */
export interface ConfirmRequest {
  title: string;
  /** Shown with its line breaks. */
  message: string;
  confirmLabel: string;
  /** Default "Cancel". */
  cancelLabel?: string;
  danger?: boolean;
  /** The text the user has to type before confirming. */
  typed?: string;
  /** Default "Type". */
  typedLabel?: string;
}

/** What `confirmDestructive` is told about the action. */
export interface DestructiveAction {
  title: string;
  message: string;
  confirmLabel: string;
  /** The text to type on a guarded connection; default the connection's name, also for a blank one. */
  guard?: string;
}

/** The fields of a profile list entry that decide how careful an action has to be. */
export interface ProfileSafety {
  id: string;
  name: string;
  environment: string;
  readOnly: boolean;
  typedConfirmation: boolean;
}

/** The words after a guarded connection's name: production is named as such. */
export function guardedPhrase(environment: string, other: string): string {
  return environment === "production" ? "is production" : other;
}

/**
 * The confirmation for a destructive action on a connection: always marked as danger, and on a
 * connection with typed confirmation it asks for the guard text, with a label naming the connection.
 */
export function destructiveRequest(profile: ProfileSafety | undefined, action: DestructiveAction): ConfirmRequest {
  const request: ConfirmRequest = {
    title: action.title,
    message: action.message,
    confirmLabel: action.confirmLabel,
    danger: true,
  };
  if (!profile?.typedConfirmation) return request;
  const phrase = guardedPhrase(profile.environment, "is a guarded connection");
  // A blank guard would let the action through with nothing typed.
  const guard = action.guard !== undefined && action.guard.trim() !== "" ? action.guard : profile.name;
  return { ...request, typed: guard, typedLabel: `${profile.name} ${phrase}. Type` };
}
