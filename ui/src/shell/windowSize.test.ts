import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { sendWindowSize } from "./windowSize";

type Answers = Record<string, unknown>;

function nativeAnswering(answers: Answers) {
  const native = fakeNativeBridge();
  native.invoke.mockImplementation(async (command) => {
    const answer = answers[command];
    if (answer instanceof Error) throw answer.message;
    return answer ?? null;
  });
  return native;
}

function resizeTo(width: number, height: number) {
  vi.stubGlobal("innerWidth", width);
  vi.stubGlobal("innerHeight", height);
  window.dispatchEvent(new Event("resize"));
}

describe("sendWindowSize", () => {
  let remove: () => void;
  beforeEach(() => {
    vi.useFakeTimers();
    remove = sendWindowSize();
  });
  afterEach(() => {
    remove();
    vi.useRealTimers();
  });

  it("sends one request, 500 ms after the last of many resizes", async () => {
    const native = nativeAnswering({ "plugin:window|is_maximized": false, "plugin:window|is_fullscreen": false });
    for (let step = 0; step < 30; step++) {
      resizeTo(1000 + step, 700 + step);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(native.invoke).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(400);
    expect(native.invoke.mock.calls).toEqual([
      ["plugin:window|is_maximized", { label: "main" }],
      ["plugin:window|is_fullscreen", { label: "main" }],
      ["remember_window_size", { width: 1029, height: 729 }],
    ]);
  });

  it.each([
    { case: "maximized", answers: { "plugin:window|is_maximized": true } },
    { case: "full screen", answers: { "plugin:window|is_maximized": false, "plugin:window|is_fullscreen": true } },
    { case: "asked about in vain", answers: { "plugin:window|is_maximized": new Error("no window") } },
  ])("sends no size while the window is $case", async ({ answers }) => {
    const native = nativeAnswering(answers);
    resizeTo(1920, 1080);
    await vi.advanceTimersByTimeAsync(500);
    expect(native.invoke).not.toHaveBeenCalledWith("remember_window_size", expect.anything());
  });

  // A rejection left unhandled would fail the run.
  it("ignores a refused size", async () => {
    const native = nativeAnswering({
      "plugin:window|is_maximized": false,
      "plugin:window|is_fullscreen": false,
      remember_window_size: new Error("invalid input: window size 899.5x700"),
    });
    resizeTo(899.5, 700);
    await vi.advanceTimersByTimeAsync(500);
    expect(native.invoke).toHaveBeenCalledWith("remember_window_size", { width: 899.5, height: 700 });
  });

  it("sends nothing once removed", async () => {
    const native = nativeAnswering({});
    resizeTo(1200, 800);
    remove();
    await vi.advanceTimersByTimeAsync(1000);
    expect(native.invoke).not.toHaveBeenCalled();
  });
});
