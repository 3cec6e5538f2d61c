import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { applyTheme, readTheme } from "./theme";

const root = () => document.documentElement;

describe("theme", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => root().removeAttribute("data-theme"));

  it.each([
    { stored: null, theme: "dark" },
    { stored: "light", theme: "light" },
    { stored: "dark", theme: "dark" },
    { stored: "Light", theme: "dark" },
    { stored: '"light"', theme: "dark" },
    { stored: "", theme: "dark" },
  ])("reads $stored as $theme", ({ stored, theme }) => {
    if (stored !== null) localStorage.setItem("velmora-theme", stored);
    expect(readTheme()).toBe(theme);
  });

  it("reads dark when storage fails", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(readTheme()).toBe("dark");
  });

  it.each(["dark", "light"] as const)("applies %s to the root element and stores it as plain text", (id) => {
    applyTheme(id);
    expect(root().getAttribute("data-theme")).toBe(id);
    expect(localStorage.getItem("velmora-theme")).toBe(id);
  });

  it("shows the theme even when storage can't be written", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => applyTheme("light")).not.toThrow();
    expect(root().getAttribute("data-theme")).toBe("light");
  });
});

describe("themeStore", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => root().removeAttribute("data-theme"));

  async function loadStore() {
    vi.resetModules();
    return (await import("./themeStore")).useThemeStore;
  }

  it.each([
    { stored: "light", initial: "light", toggled: "dark" },
    { stored: "dark", initial: "dark", toggled: "light" },
    { stored: "solarized", initial: "dark", toggled: "light" },
  ])("starts $initial from $stored and toggles to $toggled", async ({ stored, initial, toggled }) => {
    localStorage.setItem("velmora-theme", stored);
    const store = await loadStore();
    expect(store.getState().themeId).toBe(initial);
    store.getState().toggleTheme();
    expect(store.getState().themeId).toBe(toggled);
    expect(root().getAttribute("data-theme")).toBe(toggled);
    expect(localStorage.getItem("velmora-theme")).toBe(toggled);
  });
});
