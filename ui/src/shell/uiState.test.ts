import { describe, expect, it } from "vitest";
import { loadStoredUiState } from "./uiState";

describe("loadStoredUiState", () => {
  it.each([
    { case: "nothing stored", state: undefined, version: undefined, sidebar: 300, inspector: 380 },
    { case: "version 1 as stored", state: { sidebarWidth: 420, inspectorWidth: 500 }, version: 1, sidebar: 420, inspector: 500 },
    { case: "version 1 keeps a narrow panel", state: { sidebarWidth: 150 }, version: 1, sidebar: 150, inspector: 380 },
    { case: "version 1 keeps an unclamped width", state: { sidebarWidth: 5000 }, version: 1, sidebar: 5000, inspector: 380 },
    { case: "version 0 at 150 is reset", state: { sidebarWidth: 150 }, version: 0, sidebar: 300, inspector: 380 },
    { case: "version 0 at 180 is reset", state: { sidebarWidth: 180, inspectorWidth: 400 }, version: 0, sidebar: 300, inspector: 400 },
    { case: "version 0 at 250 stays", state: { sidebarWidth: 250 }, version: 0, sidebar: 250, inspector: 380 },
    { case: "version 0 without a width", state: {}, version: 0, sidebar: 300, inspector: 380 },
    { case: "a later version is merged as it is", state: { sidebarWidth: 150 }, version: 2, sidebar: 150, inspector: 380 },
    { case: "unknown fields are ignored", state: { sidebarWidth: 320, sidePanel: null, paletteOpen: true }, version: 1, sidebar: 320, inspector: 380 },
  ])("$case", ({ state, version, sidebar, inspector }) => {
    expect(loadStoredUiState(state, version)).toEqual({ sidebarWidth: sidebar, inspectorWidth: inspector });
  });

  it.each([
    { case: "a text width", state: { sidebarWidth: "wide", inspectorWidth: "400" } },
    { case: "null widths", state: { sidebarWidth: null, inspectorWidth: null } },
    { case: "non-finite widths", state: { sidebarWidth: Number.NaN, inspectorWidth: Number.POSITIVE_INFINITY } },
    { case: "object widths", state: { sidebarWidth: { px: 300 }, inspectorWidth: [380] } },
    { case: "a state that is a number", state: 42 },
    { case: "a state that is an array", state: [400, 500] },
    { case: "a state that is null", state: null },
  ])("falls back to the default widths for $case", ({ state }) => {
    expect(loadStoredUiState(state, 1)).toEqual({ sidebarWidth: 300, inspectorWidth: 380 });
  });
});
