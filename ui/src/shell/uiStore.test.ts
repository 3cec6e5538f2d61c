import { beforeEach, describe, expect, it, vi } from "vitest";

// Each test loads the store afresh, since it reads local storage when it is created.
async function loadStore() {
  vi.resetModules();
  return (await import("./uiStore")).useUiStore;
}

const stored = () => JSON.parse(localStorage.getItem("velmora-ui") ?? "null");

describe("uiStore", () => {
  beforeEach(() => localStorage.clear());

  it("starts with the defaults and the Explorer shown", async () => {
    const state = (await loadStore()).getState();
    expect(state).toMatchObject({
      sidebarWidth: 300,
      inspectorWidth: 380,
      sidePanel: "explorer",
      connectionDialog: null,
      importExportOpen: false,
      paletteOpen: false,
    });
  });

  it.each([
    { case: "a version 1 entry", text: '{"state":{"sidebarWidth":150,"inspectorWidth":420},"version":1}', sidebar: 150, inspector: 420 },
    { case: "a version 0 entry at 150", text: '{"state":{"sidebarWidth":150},"version":0}', sidebar: 300, inspector: 380 },
    { case: "a version 0 entry at 250", text: '{"state":{"sidebarWidth":250},"version":0}', sidebar: 250, inspector: 380 },
    { case: "text that isn't JSON", text: "{state: sidebarWidth=400", sidebar: 300, inspector: 380 },
    { case: "JSON that isn't an object", text: '"300"', sidebar: 300, inspector: 380 },
    { case: "widths that aren't numbers", text: '{"state":{"sidebarWidth":"400px","inspectorWidth":null},"version":1}', sidebar: 300, inspector: 380 },
    { case: "an entry without its state", text: '{"version":1}', sidebar: 300, inspector: 380 },
  ])("loads $case", async ({ text, sidebar, inspector }) => {
    localStorage.setItem("velmora-ui", text);
    const state = (await loadStore()).getState();
    expect({ sidebarWidth: state.sidebarWidth, inspectorWidth: state.inspectorWidth }).toEqual({
      sidebarWidth: sidebar,
      inspectorWidth: inspector,
    });
  });

  it("stores only the widths, with the version, on every change", async () => {
    const store = await loadStore();
    store.getState().setSidebarWidth(412);
    expect(stored()).toEqual({ state: { sidebarWidth: 412, inspectorWidth: 380 }, version: 1 });
    store.getState().setInspectorWidth(250);
    expect(stored()).toEqual({ state: { sidebarWidth: 412, inspectorWidth: 250 }, version: 1 });
    localStorage.removeItem("velmora-ui");
    store.getState().setPaletteOpen(true);
    expect(stored()).toEqual({ state: { sidebarWidth: 412, inspectorWidth: 250 }, version: 1 });
  });

  it("keeps working in memory when storage can't be written", async () => {
    const store = await loadStore();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => store.getState().setSidebarWidth(500)).not.toThrow();
    expect(store.getState().sidebarWidth).toBe(500);
  });

  it("keeps the defaults when storage can't be read", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect((await loadStore()).getState().sidebarWidth).toBe(300);
  });

  it("toggles the side panel: the shown panel hides, another one shows", async () => {
    const store = await loadStore();
    const { toggleSidePanel } = store.getState();
    toggleSidePanel("explorer");
    expect(store.getState().sidePanel).toBeNull();
    toggleSidePanel("problems");
    expect(store.getState().sidePanel).toBe("problems");
    toggleSidePanel("explorer");
    expect(store.getState().sidePanel).toBe("explorer");
  });
});
