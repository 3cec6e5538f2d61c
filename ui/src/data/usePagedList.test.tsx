import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { apiPaths } from "./apiPaths";
import { useConnectionsStore, type UiSession } from "./connectionsStore";
import { dropLive, useLive } from "./liveCache";
import { listRows, pageInfo, usePagedList, type PagedListOptions } from "./usePagedList";

const bytes = (value: unknown) => new TextEncoder().encode(JSON.stringify(value)).buffer;
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const initial = useConnectionsStore.getState();

describe("listRows and pageInfo", () => {
  it.each<[string, unknown, unknown[], ReturnType<typeof pageInfo>]>([
    ["no answer", undefined, [], { page: 1, pageCount: 1, filtered: 0, total: 0 }],
    ["an array", [{ a: 1 }, { a: 2 }], [{ a: 1 }, { a: 2 }], { page: 1, pageCount: 1, filtered: 2, total: 2 }],
    [
      "a paged answer",
      { items: [1], page: 2, page_count: 3, page_size: 500, item_count: 1, filtered_count: 1001, total_count: 1200 },
      [1],
      { page: 2, pageCount: 3, filtered: 1001, total: 1200 },
    ],
    ["a paged answer without facts", {}, [], { page: 1, pageCount: 1, filtered: 0, total: 0 }],
    ["an empty page count", { items: [], page_count: 0, item_count: 4 }, [], { page: 1, pageCount: 1, filtered: 4, total: 0 }],
    ["only a filtered count", { items: [], filtered_count: 7 }, [], { page: 1, pageCount: 1, filtered: 7, total: 7 }],
  ])("read %s", (_case, answer, rows, info) => {
    expect(listRows(answer)).toEqual(rows);
    expect(pageInfo(answer)).toEqual(info);
  });
});

describe("usePagedList", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    useConnectionsStore.setState({ ...initial, sessions: { c1: { connectionId: "c1", sessionId: "s-1" } as UiSession } }, true);
  });

  afterEach(() => {
    dropLive("");
    vi.useRealTimers();
  });

  /** A bridge answering each mgmt path by hand, in the order asked. */
  function manualBroker() {
    const native = fakeNativeBridge();
    const waiting = new Map<string, (answer: unknown) => void>();
    native.invoke.mockImplementation((_command, args) => new Promise((resolve) => waiting.set(String(args?.path), resolve)));
    const answer = async (path: string, value: unknown) => {
      await act(async () => waiting.get(path)!(bytes(value)));
    };
    return { native, answer };
  }

  const options = (page: number, query?: PagedListOptions["query"]): PagedListOptions => ({
    connectionId: "c1",
    scope: "queues",
    base: apiPaths.queues("/"),
    page,
    query,
  });

  it("asks for the page with 500 rows and the query after them, which may set the page size", async () => {
    const { native } = manualBroker();
    renderHook(() => usePagedList(options(3, { name: "ord", page_size: 100, use_regex: null })));
    await advance(0);
    expect(native.invoke).toHaveBeenCalledWith("mgmt", expect.objectContaining({ methodName: "GET", path: "queues/%2F?page=3&page_size=100&name=ord" }));
  });

  it("keeps page 1 on screen until page 2 arrives, then page 1's entry is gone", async () => {
    const { native, answer } = manualBroker();
    const page1 = "queues/%2F?page=1&page_size=500";
    const page2 = "queues/%2F?page=2&page_size=500";
    const { result, rerender } = renderHook((props: PagedListOptions) => usePagedList(props), { initialProps: options(1) });
    await advance(0);
    expect(result.current).toMatchObject({ rows: [], fresh: false, loading: true });
    await answer(page1, { items: [{ name: "a" }], page: 1, page_count: 2, filtered_count: 501, total_count: 501 });
    expect(result.current).toMatchObject({ rows: [{ name: "a" }], info: { page: 1, pageCount: 2 }, fresh: true });

    rerender(options(2));
    await advance(0);
    expect(result.current).toMatchObject({ rows: [{ name: "a" }], info: { page: 1 }, fresh: false });
    await answer(page2, { items: [{ name: "b" }], page: 2, page_count: 2, filtered_count: 501, total_count: 501 });
    expect(result.current).toMatchObject({ rows: [{ name: "b" }], info: { page: 2 }, fresh: true });

    // Page 1's entry is gone: a new user of its key starts without data and asks again.
    const back = renderHook(() => useLive(`c1:queues:${page1}#`, () => Promise.resolve(null)));
    expect(back.result.current.data).toBeUndefined();
    expect(native.invoke.mock.calls.filter(([, args]) => args?.path === page1)).toHaveLength(1);
  });

  it("keeps page 1 polling for another view that still shows it when one view moves on", async () => {
    const { native, answer } = manualBroker();
    const page1 = "queues/%2F?page=1&page_size=500";
    const asked = (path: string) => native.invoke.mock.calls.filter(([, args]) => args?.path === path).length;
    const moving = renderHook((props: PagedListOptions) => usePagedList(props), { initialProps: options(1) });
    const staying = renderHook(() => usePagedList(options(1)));
    await advance(0);
    await answer(page1, { items: [{ name: "a" }], page: 1, page_count: 2 });

    moving.rerender(options(2));
    await advance(0);
    expect(staying.result.current).toMatchObject({ rows: [{ name: "a" }], fresh: true });
    await advance(5000);
    expect(asked(page1)).toBe(2);
    await answer(page1, { items: [{ name: "a2" }], page: 1, page_count: 2 });
    expect(staying.result.current.rows).toEqual([{ name: "a2" }]);
  });

  it("shows a connection without a session as the entry's error", async () => {
    useConnectionsStore.setState({ sessions: {} });
    const native = fakeNativeBridge();
    const { result } = renderHook(() => usePagedList(options(1)));
    await advance(0);
    expect(result.current).toMatchObject({ error: "Not connected", rows: [], fresh: false });
    expect(native.invoke).not.toHaveBeenCalled();
  });

  it("fetches nothing while disabled", async () => {
    const native = fakeNativeBridge();
    renderHook(() => usePagedList({ ...options(1), enabled: false }));
    await advance(10_000);
    expect(native.invoke).not.toHaveBeenCalled();
  });
});
