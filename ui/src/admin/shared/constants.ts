// Values every administration section and dialog shares.

/** The tags the broker's own authorisation knows, offered first wherever tags are edited. */
export const knownUserTags: readonly string[] = ["administrator", "monitoring", "policymaker", "management", "impersonator"];

/** The tooltip of every write control on a read-only connection. */
export const readOnlyTitle = "This connection is read-only";
