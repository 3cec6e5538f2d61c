import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { invalidateQueueKeys } from "./invalidateQueueKeys";
import { dropLive, useLive } from "./liveCache";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  dropLive("");
  vi.useRealTimers();
});

it("refetches the connection's queue, virtual host and overview entries and nothing else", async () => {
  const keys = [
    "c1:queues:/:x#",
    "c1:queue:/:orders",
    "c1:queue-bindings:/:orders",
    "c1:vhosts",
    "c1:overview",
    "c1:overview:global",
    "c1:exchanges:/",
    "c1:tree:/:queues",
    "c2:queue:/:orders",
  ];
  const fetchers = keys.map(() => vi.fn(async () => 1));
  keys.forEach((key, index) => renderHook(() => useLive(key, fetchers[index], { interval: 0 })));
  await act(() => vi.advanceTimersByTimeAsync(0));
  act(() => invalidateQueueKeys("c1"));
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(Object.fromEntries(keys.map((key, index) => [key, fetchers[index].mock.calls.length]))).toEqual({
    "c1:queues:/:x#": 2,
    "c1:queue:/:orders": 2,
    "c1:queue-bindings:/:orders": 2,
    "c1:vhosts": 2,
    "c1:overview": 2,
    "c1:overview:global": 2,
    "c1:exchanges:/": 1,
    "c1:tree:/:queues": 1,
    "c2:queue:/:orders": 1,
  });
});
