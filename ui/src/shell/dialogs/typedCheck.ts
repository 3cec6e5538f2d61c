// Whether the text typed into a confirmation matches what it asks for. Plain logic, no React.

/**
 * The confirmation dialog's check: nothing to type, or the typed text equals `typed` once surrounding
 * white space is removed (case counts). The untrimmed text is accepted too, so that a name that itself
 * begins or ends with a space can still be confirmed.
 */
export function typedConfirmationPasses(value: string, typed: string | undefined): boolean {
  if (typed === undefined) return true;
  return value === typed || value.trim() === typed;
}

/** The typed guard of a dialog with its own confirm button: the exact name, nothing trimmed. */
export function typedGuardPasses(value: string, name: string): boolean {
  return value === name;
}
