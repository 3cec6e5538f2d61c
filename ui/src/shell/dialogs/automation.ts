// Lets an end-to-end scenario ask a confirmation in the real window, since no view asks one on its
// own without a broker. Only a page under automation (WebDriver) gets it; no other page sees it.
import type { ConfirmRequest } from "./confirmRequest";
import { confirm } from "./confirmStore";

interface AutomationHooks {
  confirm: (request: ConfirmRequest) => Promise<boolean>;
}

declare global {
  interface Window {
    __velmoraAutomation__?: AutomationHooks;
  }
}

/** Installs the hooks when the page is driven by automation; answers the function that removes them. */
export function exposeToAutomation(): (() => void) | undefined {
  if (!navigator.webdriver) return undefined;
  window.__velmoraAutomation__ = { confirm };
  return () => {
    delete window.__velmoraAutomation__;
  };
}
