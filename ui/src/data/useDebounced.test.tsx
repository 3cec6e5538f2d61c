import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { useDebounced } from "./useDebounced";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it("follows the value only once it has stayed unchanged for the delay", () => {
  const { result, rerender } = renderHook(({ value, delay }) => useDebounced(value, delay), {
    initialProps: { value: "a", delay: undefined as number | undefined },
  });
  rerender({ value: "ab", delay: undefined });
  act(() => vi.advanceTimersByTime(299));
  rerender({ value: "abc", delay: undefined });
  act(() => vi.advanceTimersByTime(299));
  expect(result.current).toBe("a");
  act(() => vi.advanceTimersByTime(1));
  expect(result.current).toBe("abc");

  rerender({ value: "x", delay: 50 });
  act(() => vi.advanceTimersByTime(50));
  expect(result.current).toBe("x");
});
