// Lets an end-to-end scenario ask a confirmation in the real window, since no view asks one on its
// own without a broker. Only a page under automation (WebDriver) gets it; no other page sees it.
// Other parts of the shell add hooks of their own the same way, each declaring it below.
import type { ConfirmRequest } from "./confirmRequest";
import { confirm } from "./confirmStore";
import type { openDialog } from "./dialogStore";

declare global {
  /** The hooks a page under automation offers; a part of the shell that adds one declares it here. */
  interface VelmoraAutomationHooks {
    confirm: (request: ConfirmRequest) => Promise<boolean>;
    /** Opens an object dialog, whose opener in a view may not exist yet. */
    openDialog: typeof openDialog;
  }

  interface Window {
    __velmoraAutomation__?: Partial<VelmoraAutomationHooks>;
  }
}

/**
 * Adds hooks (by default `confirm`) when the page is driven by automation; answers the function that
 * removes them again, and the whole entry with the last of them.
 */
export function exposeToAutomation(hooks: Partial<VelmoraAutomationHooks> = { confirm }): (() => void) | undefined {
  if (!navigator.webdriver) return undefined;
  window.__velmoraAutomation__ = { ...window.__velmoraAutomation__, ...hooks };
  return () => {
    const rest: Partial<VelmoraAutomationHooks> = { ...window.__velmoraAutomation__ };
    for (const name of Object.keys(hooks) as (keyof VelmoraAutomationHooks)[]) delete rest[name];
    if (Object.keys(rest).length === 0) delete window.__velmoraAutomation__;
    else window.__velmoraAutomation__ = rest;
  };
}
