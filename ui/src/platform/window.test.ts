import { describe, expect, it } from "vitest";
import { isFullscreen, isMaximized, mainWindowLabel, show } from "./window";
import { fakeNativeBridge } from "../test/fakeNativeBridge";

describe("window commands", () => {
  it.each([
    { name: "show()", call: () => show(), command: "plugin:window|show", label: "main", answer: null },
    { name: 'show("about")', call: () => show("about"), command: "plugin:window|show", label: "about", answer: null },
    { name: "isMaximized()", call: () => isMaximized(), command: "plugin:window|is_maximized", label: "main", answer: true },
    { name: 'isMaximized("about")', call: () => isMaximized("about"), command: "plugin:window|is_maximized", label: "about", answer: false },
    { name: "isFullscreen()", call: () => isFullscreen(), command: "plugin:window|is_fullscreen", label: "main", answer: false },
    { name: 'isFullscreen("about")', call: () => isFullscreen("about"), command: "plugin:window|is_fullscreen", label: "about", answer: true },
  ])("$name calls $command for the window $label", async ({ call, command, label, answer }) => {
    const native = fakeNativeBridge(answer);
    await expect(call()).resolves.toBe(answer);
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith(command, { label });
  });

  it("names the main window as the shell does", () => {
    expect(mainWindowLabel).toBe("main");
  });

  it("rejects with the shell's error", async () => {
    const native = fakeNativeBridge(null);
    native.invoke.mockRejectedValue("window not found: about");
    await expect(show("about")).rejects.toBe("window not found: about");
  });
});
