import { afterEach, describe, expect, it } from "vitest";
import { exposeToAutomation } from "../dialogs/automation";
import { confirm } from "../dialogs/confirmStore";
import { exposeTabsToAutomation } from "./automation";
import { openTab } from "./openTab";

function driven(value: boolean) {
  Object.defineProperty(navigator, "webdriver", { configurable: true, get: () => value });
}

describe("exposeTabsToAutomation", () => {
  afterEach(() => {
    delete (navigator as { webdriver?: boolean }).webdriver;
    delete window.__velmoraAutomation__;
  });

  it("offers nothing to a page that is not driven", () => {
    driven(false);
    expect(exposeTabsToAutomation()).toBeUndefined();
    expect(window.__velmoraAutomation__).toBeUndefined();
  });

  it("adds openTab beside confirm, in either order, and each removal takes only its own hook", () => {
    driven(true);
    const removeTabs = exposeTabsToAutomation();
    const removeConfirm = exposeToAutomation();
    expect(window.__velmoraAutomation__).toEqual({ openTab, confirm });
    removeTabs?.();
    expect(window.__velmoraAutomation__).toEqual({ confirm });
    const again = exposeTabsToAutomation();
    removeConfirm?.();
    expect(window.__velmoraAutomation__).toEqual({ openTab });
    again?.();
    expect(window.__velmoraAutomation__).toBeUndefined();
  });
});
