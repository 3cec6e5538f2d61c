import { afterEach, describe, expect, it } from "vitest";
import { exposeToAutomation } from "./automation";
import { confirm } from "./confirmStore";

// jsdom has no navigator.webdriver; a test gives the page one of its own.
function driven(value: boolean | undefined) {
  if (value !== undefined) Object.defineProperty(navigator, "webdriver", { configurable: true, get: () => value });
}

describe("exposeToAutomation", () => {
  afterEach(() => {
    delete (navigator as { webdriver?: boolean }).webdriver;
    delete window.__velmoraAutomation__;
  });

  it.each([
    ["says it is not driven", false],
    ["does not say", undefined],
  ])("offers nothing to a page that %s", (_case, webdriver) => {
    driven(webdriver);
    expect(exposeToAutomation()).toBeUndefined();
    expect(window.__velmoraAutomation__).toBeUndefined();
  });

  it("offers confirm to a page under automation, until it is removed", () => {
    driven(true);
    const remove = exposeToAutomation();
    expect(window.__velmoraAutomation__?.confirm).toBe(confirm);
    remove?.();
    expect(window.__velmoraAutomation__).toBeUndefined();
  });
});
