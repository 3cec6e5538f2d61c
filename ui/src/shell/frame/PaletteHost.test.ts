import { afterEach, describe, expect, it, vi } from "vitest";
import { whenIdle } from "./PaletteHost";

describe("whenIdle", () => {
  afterEach(() => vi.useRealTimers());

  it("waits for the page's idle callback, at most 4 s", () => {
    const requestIdleCallback = vi.fn(() => 7);
    const cancelIdleCallback = vi.fn();
    vi.stubGlobal("requestIdleCallback", requestIdleCallback);
    vi.stubGlobal("cancelIdleCallback", cancelIdleCallback);
    const run = vi.fn();
    const cancel = whenIdle(run);
    expect(requestIdleCallback).toHaveBeenCalledExactlyOnceWith(run, { timeout: 4000 });
    cancel();
    expect(cancelIdleCallback).toHaveBeenCalledExactlyOnceWith(7);
  });

  it("waits 1.5 s where the page has no idle callback", () => {
    vi.useFakeTimers();
    vi.stubGlobal("requestIdleCallback", undefined);
    const run = vi.fn();
    whenIdle(run);
    vi.advanceTimersByTime(1499);
    expect(run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(run).toHaveBeenCalledOnce();
    const cancelled = vi.fn();
    whenIdle(cancelled)();
    vi.advanceTimersByTime(2000);
    expect(cancelled).not.toHaveBeenCalled();
  });
});
