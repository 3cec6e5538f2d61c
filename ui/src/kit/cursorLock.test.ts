import { afterEach, describe, expect, it } from "vitest";
import { lockCursor, unlockCursor } from "./cursorLock";

describe("lockCursor", () => {
  afterEach(() => unlockCursor());

  it("sets the body's cursor and marks the root element until unlocked", () => {
    lockCursor("col-resize");
    expect(document.body.style.cursor).toBe("col-resize");
    expect(document.documentElement).toHaveClass("cursor-locked");
    unlockCursor();
    expect(document.body.style.cursor).toBe("");
    expect(document.documentElement).not.toHaveClass("cursor-locked");
  });

  it("takes the latest cursor when locked again during a drag", () => {
    lockCursor("col-resize");
    lockCursor("grabbing");
    expect(document.body.style.cursor).toBe("grabbing");
  });
});
