import { toast } from "sonner";

/**
 * Puts `text` on the clipboard and says so with a toast naming what was copied. Never rejects: a
 * page without clipboard access, or a refused write, ends in the error toast.
 */
export async function copyText(text: string, label = "Name"): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    toast.error("Could not copy");
    return;
  }
  toast(`${label} copied`, { description: text });
}
