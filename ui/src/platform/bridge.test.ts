import { describe, expect, it, vi } from "vitest";
import { invoke, listen, type ShellEvent } from "./bridge";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { answering, loadPageScript, pageScript } from "../test/injectedBridge";

describe("without the native shell", () => {
  it("rejects calls and subscriptions", async () => {
    vi.stubGlobal("__velmora__", undefined);
    await expect(invoke("list_profiles")).rejects.toBe("the native shell is not available");
    await expect(listen("transfer-progress", () => {})).rejects.toBe("the native shell is not available");
  });
});

describe("invoke", () => {
  it.each([
    { args: undefined, sent: {} },
    { args: { label: "main" }, sent: { label: "main" } },
    { args: { path: "/tmp/a b.json", nested: { list: [1, null] } }, sent: { path: "/tmp/a b.json", nested: { list: [1, null] } } },
  ])("hands the command and $sent to the native bridge", async ({ args, sent }) => {
    const native = fakeNativeBridge();
    native.invoke.mockResolvedValue("done");
    await expect(invoke("some_command", args)).resolves.toBe("done");
    expect(native.invoke).toHaveBeenCalledExactlyOnceWith("some_command", sent);
  });

  it("rejects with the native error value unchanged", async () => {
    const native = fakeNativeBridge();
    const failure = { kind: "NotFound", message: "no such profile" };
    native.invoke.mockRejectedValue(failure);
    await expect(invoke("get_profile", { id: "x" })).rejects.toBe(failure);
  });
});

describe("listen", () => {
  it("subscribes the handler and resolves with the native unsubscribe", async () => {
    const native = fakeNativeBridge();
    const unlisten = vi.fn();
    native.listen.mockReturnValue(unlisten);
    const handler = vi.fn();
    const returned = await listen("transfer-progress", handler);
    expect(native.listen).toHaveBeenCalledExactlyOnceWith("transfer-progress", handler);
    returned();
    expect(unlisten).toHaveBeenCalledOnce();
  });
});

describe("over the page script the shell injects", () => {
  it.each([
    { command: "list_profiles", url: "app://localhost/__ipc/list_profiles" },
    { command: "plugin:window|show", url: "app://localhost/__ipc/plugin%3Awindow%7Cshow" },
    { command: "a/b c?d#e", url: "app://localhost/__ipc/a%2Fb%20c%3Fd%23e" },
  ])("posts $command to $url", async ({ command, url }) => {
    const fetch = answering(() => Response.json(null));
    loadPageScript(fetch);
    await invoke(command, { label: "main", count: 2 });
    expect(fetch).toHaveBeenCalledOnce();
    const [requested, init] = fetch.mock.calls[0];
    expect(requested).toBe(url);
    expect(init?.method).toBe("POST");
    expect(new Headers(init?.headers).get("Content-Type")).toBe("application/json");
    expect(JSON.parse(String(init?.body))).toEqual({ label: "main", count: 2 });
  });

  it("sends an empty object when the command has no arguments", async () => {
    const fetch = answering(() => Response.json(null));
    const native = loadPageScript(fetch);
    await invoke("list_profiles");
    await native.invoke("list_profiles");
    expect(fetch.mock.calls.map(([, init]) => init?.body)).toEqual(["{}", "{}"]);
  });

  it.each([
    { answer: '{"name":"orders","messages":3}', result: { name: "orders", messages: 3 } },
    { answer: "[1,2,3]", result: [1, 2, 3] },
    { answer: '"text"', result: "text" },
    { answer: "false", result: false },
    { answer: "null", result: null },
    { answer: "", result: null },
  ])("resolves with the JSON result $answer", async ({ answer, result }) => {
    loadPageScript(answering(() => new Response(answer, { headers: { "Content-Type": "application/json" } })));
    await expect(invoke("some_command")).resolves.toEqual(result);
  });

  it.each(["application/octet-stream", "application/octet-stream; charset=binary"])(
    "resolves with the raw bytes as an ArrayBuffer for %s",
    async (type) => {
      const bytes = new Uint8Array([0, 0xff, 0x7b, 0x22, 10]);
      loadPageScript(answering(() => new Response(bytes, { headers: { "Content-Type": type } })));
      const result = await invoke<ArrayBuffer>("mgmt", { path: "/api/queues" });
      expect(result).toBeInstanceOf(ArrayBuffer);
      expect([...new Uint8Array(result)]).toEqual([...bytes]);
    },
  );

  it.each([
    { answer: '"the broker refused the login"', error: "the broker refused the login" },
    { answer: '{"kind":"Timeout","seconds":30}', error: { kind: "Timeout", seconds: 30 } },
    { answer: "", error: null },
    { answer: "not json", error: "not json" },
  ])("rejects with the error value when the answer is 400 with $answer", async ({ answer, error }) => {
    loadPageScript(answering(() => new Response(answer, { status: 400, headers: { "Content-Type": "application/json" } })));
    await expect(invoke("connect")).rejects.toEqual(error);
  });

  it("rejects with a text naming the command when the shell does not answer", async () => {
    loadPageScript(vi.fn<typeof globalThis.fetch>().mockRejectedValue(new TypeError("load failed")));
    await expect(invoke("list_profiles")).rejects.toBe("the shell did not answer list_profiles: load failed");
  });

  it("keeps the bridge that is already there when injected twice", () => {
    const first = loadPageScript(answering(() => Response.json(null)));
    const page = { __velmora__: first };
    new Function("window", pageScript())(page);
    expect(page.__velmora__).toBe(first);
  });

  it("hands each dispatched event to the listeners of that event until they unsubscribe", async () => {
    const native = loadPageScript(answering(() => Response.json(null)));
    const progress: ShellEvent<{ done: number }>[] = [];
    const other = vi.fn();
    const unlisten = await listen<{ done: number }>("transfer-progress", (event) => progress.push(event));
    await listen("connection-lost", other);

    native.dispatch("transfer-progress", { done: 1 });
    unlisten();
    native.dispatch("transfer-progress", { done: 2 });

    expect(progress).toEqual([{ event: "transfer-progress", id: expect.any(Number), payload: { done: 1 } }]);
    expect(other).not.toHaveBeenCalled();
  });

  it("still reaches the other listeners when one throws, and rethrows its error outside the dispatch", async () => {
    const deferred: (() => void)[] = [];
    const native = loadPageScript(answering(() => Response.json(null)), (callback) => deferred.push(callback));
    const failure = new Error("handler failed");
    const after = vi.fn();
    await listen("connection-lost", () => {
      throw failure;
    });
    await listen("connection-lost", after);

    expect(() => native.dispatch("connection-lost", "orders")).not.toThrow();
    expect(after).toHaveBeenCalledOnce();
    expect(deferred).toHaveLength(1);
    expect(deferred[0]).toThrow(failure);
  });
});
