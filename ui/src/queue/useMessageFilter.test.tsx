import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { filterStoppedText } from "./filterRunner";
import { decodeMessage } from "./messageRow";
import { record } from "./test/records";
import { fakeFilterWorkers } from "./test/fakeFilterWorker";
import { useMessageFilter } from "./useMessageFilter";

const rows = ["alpha", "beta", "gamma"].map((payload, index) => decodeMessage(record({ payload }), index));
const payloads = (visible: readonly { text: string }[]) => visible.map((row) => row.text);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("useMessageFilter", () => {
  it.each<[string, string[], string | null]>([
    ["", ["alpha", "beta", "gamma"], null],
    ["payload ~ mm", ["gamma"], null],
    ["payloadx = 1", ["alpha", "beta", "gamma"], 'Unknown path "payloadx". Start with routing_key, exchange, redelivered, headers., properties. or payload., e.g. payload.amount.value > 100'],
  ])("filters %j at once without regular expressions", (text, visible, error) => {
    const { result } = renderHook(() => useMessageFilter(rows, text));
    expect(payloads(result.current.visible)).toEqual(visible);
    expect(result.current.error).toBe(error);
    expect(result.current.running).toBe(false);
  });

  it("shows all rows until the worker answers, then the matches", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const { result } = renderHook(() => useMessageFilter(rows, "payload ~ /^.e/", { createWorker }));
    expect(result.current).toMatchObject({ error: null, running: true });
    expect(payloads(result.current.visible)).toEqual(["alpha", "beta", "gamma"]);
    await act(async () => made[0].answer());
    expect(result.current).toMatchObject({ error: null, running: false });
    expect(payloads(result.current.visible)).toEqual(["beta"]);
  });

  it("shows all rows with the stop text when the worker runs past its budget", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const { result } = renderHook(() => useMessageFilter(rows, "payload ~ /(a+)+$/", { createWorker }));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(result.current.error).toBe(filterStoppedText);
    expect(payloads(result.current.visible)).toEqual(["alpha", "beta", "gamma"]);
    expect(made[0].terminated).toBe(true);
  });

  it("keeps the last matches shown while a new text is matched, and ends its worker on unmount", async () => {
    const { made, createWorker } = fakeFilterWorkers();
    const { result, rerender, unmount } = renderHook(({ text }) => useMessageFilter(rows, text, { createWorker }), {
      initialProps: { text: "payload ~ /^a/" },
    });
    await act(async () => made[0].answer());
    rerender({ text: "payload ~ /^g/" });
    expect(payloads(result.current.visible)).toEqual(["alpha"]);
    expect(result.current.running).toBe(true);
    await act(async () => made[0].answer());
    expect(payloads(result.current.visible)).toEqual(["gamma"]);
    unmount();
    expect(made[0].terminated).toBe(true);
  });
});
