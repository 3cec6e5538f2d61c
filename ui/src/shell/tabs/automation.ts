// Lets an end-to-end scenario open tabs in the real window, which without a broker nothing else can.
// Offered only to a page under automation, like the confirmation hook beside it.
import { exposeToAutomation } from "../dialogs/automation";
import { openTab } from "./openTab";

declare global {
  interface VelmoraAutomationHooks {
    openTab: typeof openTab;
  }
}

/** Adds `openTab` to the hooks of a page under automation; answers the function that removes it. */
export function exposeTabsToAutomation(): (() => void) | undefined {
  return exposeToAutomation({ openTab });
}
