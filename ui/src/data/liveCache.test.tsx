import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropLive, dropUnusedLive, invalidateLive, shareStructure, useLive, type LiveOptions } from "./liveCache";
import { usePauseStore } from "./pauseStore";

/** Runs the timers due within `ms` and the promise callbacks they start. */
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
  act(() => void document.dispatchEvent(new Event("visibilitychange")));
}

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((yes) => (resolve = yes));
  return { promise, resolve };
}

/** A fetcher answering {n: call number}. */
const counting = () => {
  let calls = 0;
  return vi.fn(async () => ({ n: ++calls }));
};

function mount(key: string | null, fetcher: () => Promise<unknown>, options?: LiveOptions) {
  let renders = 0;
  const hook = renderHook(
    ({ key, options }) => {
      renders += 1;
      return useLive(key, fetcher, options);
    },
    { initialProps: { key, options } },
  );
  return { ...hook, renders: () => renders };
}

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
  usePauseStore.setState({ paused: false, lastBeat: 0 });
});

afterEach(() => {
  dropLive("");
  vi.useRealTimers();
  Reflect.deleteProperty(document, "visibilityState");
});

describe("useLive", () => {
  it("answers nothing for a null key and sends nothing", async () => {
    const fetcher = counting();
    const { result } = mount(null, fetcher);
    await advance(10_000);
    expect(result.current).toMatchObject({ data: undefined, error: null, loading: false, updatedAt: 0 });
    await result.current.refresh();
    expect(fetcher).not.toHaveBeenCalled();
  });

  it("sends one request for two users of a key and re-renders both when it ends", async () => {
    const pending = deferred<string[]>();
    const fetcher = vi.fn(() => pending.promise);
    const first = mount("c1:vhosts", fetcher);
    const second = mount("c1:vhosts", fetcher);
    await advance(0);
    expect(fetcher).toHaveBeenCalledTimes(1);
    expect(first.result.current.loading).toBe(true);
    await act(async () => pending.resolve(["/"]));
    expect(first.result.current).toMatchObject({ data: ["/"], loading: false, updatedAt: 1_000_000 });
    expect(second.result.current.data).toBe(first.result.current.data);
  });

  it("polls at the interval while used and stops when the last user leaves", async () => {
    const fetcher = counting();
    const { result, unmount } = mount("c1:nodes", fetcher, { interval: 15_000 });
    await advance(0);
    await advance(14_999);
    expect(fetcher).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(result.current.data).toEqual({ n: 2 });
    unmount();
    await advance(60_000);
    expect(fetcher).toHaveBeenCalledTimes(2);
  });

  it("shows kept data at once on a remount within the interval, and fetches at once after it", async () => {
    const fetcher = counting();
    const first = mount("c1:overview", fetcher);
    await advance(0);
    first.unmount();
    expect(fetcher).toHaveBeenCalledTimes(1);

    await advance(3_000);
    const again = mount("c1:overview", fetcher);
    expect(again.result.current.data).toEqual({ n: 1 });
    await advance(1_999);
    expect(fetcher).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(fetcher).toHaveBeenCalledTimes(2);
    again.unmount();

    await advance(10_000);
    mount("c1:overview", fetcher);
    await advance(0);
    expect(fetcher).toHaveBeenCalledTimes(3);
  });

  it("backs off after failures up to a minute, keeping the old data, and a success restores the interval", async () => {
    let failing = false;
    const times: number[] = [];
    const fetcher = vi.fn(async () => {
      times.push(Date.now() - 1_000_000);
      if (failing) throw new Error("api error: 503 Service Unavailable");
      return ["ok"];
    });
    const { result } = mount("c1:queues", fetcher);
    await advance(0);
    failing = true;
    await advance(5_000 + 10_000 + 20_000 + 40_000 + 60_000 + 60_000);
    expect(times).toEqual([0, 5_000, 15_000, 35_000, 75_000, 135_000, 195_000]);
    expect(result.current).toMatchObject({ data: ["ok"], error: "api error: 503 Service Unavailable", updatedAt: 1_000_000 });

    failing = false;
    await advance(60_000);
    expect(result.current.error).toBeNull();
    await advance(5_000);
    expect(times.slice(-2)).toEqual([255_000, 260_000]);
  });

  it("retries an entry of interval 0 only when asked, and stores a thrown text as it is", async () => {
    const fetcher = vi.fn().mockRejectedValueOnce("Not connected").mockResolvedValueOnce(42);
    const { result } = mount("c1:definitions", fetcher, { interval: 0 });
    await advance(120_000);
    expect(fetcher).toHaveBeenCalledTimes(1);
    expect(result.current.error).toBe("Not connected");
    await act(() => result.current.refresh());
    expect(result.current).toMatchObject({ data: 42, error: null });
    await advance(120_000);
    expect(fetcher).toHaveBeenCalledTimes(2);
  });

  it("reads but does not fetch while disabled, and fetches once enabled", async () => {
    const fetcher = counting();
    const first = mount("c1:channels", fetcher);
    await advance(0);
    first.unmount();
    await advance(20_000);
    const hidden = mount("c1:channels", fetcher, { enabled: false });
    expect(hidden.result.current.data).toEqual({ n: 1 });
    await advance(20_000);
    expect(fetcher).toHaveBeenCalledTimes(1);
    hidden.rerender({ key: "c1:channels", options: { enabled: true } });
    await advance(0);
    expect(fetcher).toHaveBeenCalledTimes(2);
  });

  it("keeps the data identical when an answer equals the previous one, yet tells the users", async () => {
    const fetcher = vi.fn(async () => ({ items: [{ name: "a", messages: 1 }], page: 1 }));
    const { result, renders } = mount("c1:queues:1", fetcher);
    await advance(0);
    const first = result.current.data;
    const rendered = renders();
    await advance(5_000);
    expect(fetcher).toHaveBeenCalledTimes(2);
    expect(result.current.data).toBe(first);
    expect(renders()).toBeGreaterThan(rendered);
  });

  it("moves the status bar's beat at most once every 4 s however many entries succeed", async () => {
    mount("c1:a", counting(), { interval: 1_000 });
    mount("c1:b", counting(), { interval: 1_000 });
    await advance(0);
    expect(usePauseStore.getState().lastBeat).toBe(1_000_000);
    await advance(3_000);
    expect(usePauseStore.getState().lastBeat).toBe(1_000_000);
    await advance(1_000);
    expect(usePauseStore.getState().lastBeat).toBe(1_004_000);
  });
});

describe("page visibility and pause", () => {
  it("sends nothing while the page is hidden and fetches what fell due when it shows again", async () => {
    const polled = counting();
    const once = counting();
    const fresh = counting();
    mount("c1:polled", polled);
    mount("c1:once", once, { interval: 0 });
    mount("c1:fresh", fresh, { interval: 60_000 });
    await advance(0);
    setVisibility("hidden");
    await advance(30_000);
    expect([polled, once, fresh].map((f) => f.mock.calls.length)).toEqual([1, 1, 1]);
    setVisibility("visible");
    await advance(0);
    expect([polled, once, fresh].map((f) => f.mock.calls.length)).toEqual([2, 2, 1]);
  });

  it("still fetches on refresh while paused, and resuming fetches every used entry at once", async () => {
    const a = counting();
    const b = counting();
    const { result } = mount("c1:a", a);
    mount("c2:b", b, { interval: 60_000 });
    await advance(0);
    act(() => usePauseStore.getState().setPaused(true));
    await advance(120_000);
    expect([a, b].map((f) => f.mock.calls.length)).toEqual([1, 1]);
    await act(() => result.current.refresh());
    expect(a).toHaveBeenCalledTimes(2);
    act(() => usePauseStore.getState().setPaused(false));
    await advance(0);
    expect([a, b].map((f) => f.mock.calls.length)).toEqual([3, 2]);
  });

  it("arms only the rest of the interval for a user mounting while paused", async () => {
    const fetcher = counting();
    act(() => usePauseStore.getState().setPaused(true));
    mount("c1:paused", fetcher);
    await advance(30_000);
    expect(fetcher).not.toHaveBeenCalled();
  });
});

describe("invalidateLive and dropLive", () => {
  it("refetches the used entries of a prefix now and marks the unused ones stale", async () => {
    const used = counting();
    const unused = counting();
    const other = counting();
    mount("c1:queues", used);
    const gone = mount("c1:vhosts", unused);
    mount("c2:queues", other);
    await advance(0);
    gone.unmount();
    act(() => invalidateLive("c1:"));
    await advance(0);
    expect([used, unused, other].map((f) => f.mock.calls.length)).toEqual([2, 1, 1]);
    mount("c1:vhosts", unused);
    await advance(0);
    expect(unused).toHaveBeenCalledTimes(2);
  });

  it("joins a request in flight instead of sending a second one", async () => {
    const pending = deferred<number>();
    const fetcher = vi.fn(() => pending.promise);
    const { result } = mount("c1:queue", fetcher);
    await advance(0);
    act(() => invalidateLive("c1:queue"));
    const refreshed = result.current.refresh();
    expect(fetcher).toHaveBeenCalledTimes(1);
    await act(async () => pending.resolve(7));
    await refreshed;
    expect(result.current.data).toBe(7);
  });

  it("matches prefixes by plain string start", async () => {
    const fetchers = [counting(), counting(), counting()];
    ["c1:queues:/", "c1:queue-bindings:/:q", "c1:vhosts"].forEach((key, index) => mount(key, fetchers[index]));
    await advance(0);
    act(() => invalidateLive("c1:queue"));
    await advance(0);
    expect(fetchers.map((f) => f.mock.calls.length)).toEqual([2, 2, 1]);
  });

  it("removes a connection's entries, cancels their timers and loses an answer that comes later", async () => {
    const polled = counting();
    const slow = deferred<string>();
    const late = vi.fn(() => slow.promise);
    const view = mount("c1:polled", polled);
    const waiting = mount("c1:late", late);
    await advance(0);
    act(() => dropLive("c1:"));
    await advance(30_000);
    expect(polled).toHaveBeenCalledTimes(1);
    await act(async () => slow.resolve("stale"));
    expect(waiting.result.current.data).toBeUndefined();

    // A render after the drop starts the key afresh.
    view.unmount();
    const again = mount("c1:polled", polled);
    expect(again.result.current.data).toBeUndefined();
    await advance(0);
    expect(again.result.current.data).toEqual({ n: 2 });
  });
});

describe("dropUnusedLive", () => {
  it("removes exactly the key's entry when no view uses it, and leaves a used one polling", async () => {
    const left = counting();
    const used = counting();
    const longer = counting();
    const view = mount("c1:q?page=1#", left);
    mount("c1:q?page=2#", used);
    mount("c1:q?page=1#x", longer);
    await advance(0);
    view.unmount();
    dropUnusedLive("c1:q?page=1#");
    dropUnusedLive("c1:q?page=2#");
    await advance(5000);
    expect([left, used, longer].map((f) => f.mock.calls.length)).toEqual([1, 2, 2]);
    // The unused entry is gone: a new user starts without data.
    expect(mount("c1:q?page=1#", left).result.current.data).toBeUndefined();
  });
});

describe("shareStructure", () => {
  const old = { list: [{ a: 1 }, { b: 2 }], nested: { x: [1, 2] } };

  it.each([
    ["an equal answer keeps the old value", structuredClone(old), (shared: typeof old) => expect(shared).toBe(old)],
    [
      "a changed element keeps its unchanged siblings",
      { ...structuredClone(old), list: [{ a: 1 }, { b: 3 }] },
      (shared: typeof old) => {
        expect(shared).not.toBe(old);
        expect(shared.list[0]).toBe(old.list[0]);
        expect(shared.list[1]).toEqual({ b: 3 });
        expect(shared.nested).toBe(old.nested);
      },
    ],
    [
      "a missing key makes a new object",
      { list: old.list },
      (shared: typeof old) => {
        expect(shared).not.toBe(old);
        expect(shared.list).toBe(old.list);
        expect(Object.keys(shared)).toEqual(["list"]);
      },
    ],
    [
      "a longer array makes a new array",
      { ...old, list: [...structuredClone(old.list), { c: 3 }] },
      (shared: typeof old) => {
        expect(shared.list).not.toBe(old.list);
        expect(shared.list[0]).toBe(old.list[0]);
      },
    ],
  ])("%s", (_case, answer, check) => {
    check(shareStructure(old, answer) as typeof old);
  });

  it("takes anything but arrays and plain objects new", () => {
    const date = new Date(0);
    expect(shareStructure(new Date(0), date)).toBe(date);
    expect(shareStructure([1], { 0: 1 })).toEqual({ 0: 1 });
    expect(shareStructure(undefined, 3)).toBe(3);
    expect(shareStructure(Number.NaN, Number.NaN)).toBeNaN();
  });
});
