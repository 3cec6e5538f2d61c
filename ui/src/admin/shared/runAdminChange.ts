// The one way a change to the broker is made from the administration views: run it, report a refusal
// in the broker's words, and refresh everything shown of the connection once it went through.
import { toast } from "sonner";
import { errorText } from "../../data/errorText";
import { invalidateLive } from "../../data/liveCache";
import { plainBrokerText } from "./text";
import { maskUriPasswordsIn } from "./uriMask";

/** How a change went: the action's answer, or the text it failed with. */
export type ChangeOutcome<T> = { ok: true; value: T } | { ok: false; error: string };

/** A failure as the text the administration views show; the broker quotes refused URIs password and all. */
export function adminErrorText(error: unknown): string {
  return maskUriPasswordsIn(plainBrokerText(errorText(error)));
}

/**
 * Runs `action`; a failure shows the error toast "The change failed" with the broker's text, a success
 * refreshes every live entry of the connection. Shows no success toast: the caller says what happened.
 */
export async function applyAdminChange<T>(connectionId: string, action: () => Promise<T>): Promise<ChangeOutcome<T>> {
  let value: T;
  try {
    value = await action();
  } catch (error) {
    const text = adminErrorText(error);
    toast.error("The change failed", { description: text });
    return { ok: false, error: text };
  }
  invalidateLive(`${connectionId}:`);
  return { ok: true, value };
}

/** `applyAdminChange` with the success toast `title` (and `description`); resolves to whether it went through. */
export async function runAdminChange(
  connectionId: string,
  action: () => Promise<unknown>,
  title: string,
  description?: string,
): Promise<boolean> {
  const outcome = await applyAdminChange(connectionId, action);
  if (outcome.ok) toast.success(title, description === undefined ? undefined : { description });
  return outcome.ok;
}
