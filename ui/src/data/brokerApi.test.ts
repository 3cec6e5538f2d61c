import { beforeEach, describe, expect, it } from "vitest";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { brokerApi, NotConnectedError } from "./brokerApi";
import { useConnectionsStore, type UiSession } from "./connectionsStore";

const bytes = (text: string) => new TextEncoder().encode(text).buffer;
const session = (sessionId: string) => ({ connectionId: "c1", sessionId }) as UiSession;
const initial = useConnectionsStore.getState();

beforeEach(() => {
  useConnectionsStore.setState({ ...initial, sessions: { c1: session("s-1") } }, true);
});

describe("brokerApi", () => {
  it.each([
    ["get", [], "GET", null],
    ["del", [], "DELETE", null],
    ["put", [], "PUT", {}],
    ["put", [null], "PUT", {}],
    ["post", [], "POST", {}],
    ["post", [{ vhost: "/", name: "q" }], "POST", { vhost: "/", name: "q" }],
    ["put", [false], "PUT", false],
  ] as const)("%s %j sends %s with the body %j", async (method, args, methodName, body) => {
    const native = fakeNativeBridge(bytes(""));
    const api = brokerApi("c1") as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>;
    await expect(api[method]("queues/%2F/q", ...args)).resolves.toBeNull();
    expect(native.invoke).toHaveBeenCalledWith("mgmt", { sessionId: "s-1", methodName, path: "queues/%2F/q", body });
  });

  it("answers the decoded body", async () => {
    fakeNativeBridge(bytes('[{"name":"orders"}]'));
    await expect(brokerApi("c1").get("queues")).resolves.toEqual([{ name: "orders" }]);
  });

  it("looks the session up at each call, not when made", async () => {
    const native = fakeNativeBridge(bytes(""));
    const api = brokerApi("c1");
    useConnectionsStore.setState({ sessions: { c1: session("s-2") } });
    expect(api.sessionId).toBe("s-2");
    await api.get("overview");
    expect(native.invoke).toHaveBeenCalledWith("mgmt", expect.objectContaining({ sessionId: "s-2" }));
  });

  it("throws at once for a connection without a session, sending nothing", () => {
    const native = fakeNativeBridge();
    const api = brokerApi("c2");
    expect(api.sessionId).toBeNull();
    let thrown: unknown;
    try {
      void api.get("overview");
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(NotConnectedError);
    expect(thrown).toMatchObject({ message: "Not connected", connectionId: "c2" });
    expect(native.invoke).not.toHaveBeenCalled();
  });

  it("passes a failure of the command on unchanged", async () => {
    const native = fakeNativeBridge();
    native.invoke.mockRejectedValueOnce("api error: 403 Forbidden: access refused");
    await expect(brokerApi("c1").del("queues/%2F/q")).rejects.toBe("api error: 403 Forbidden: access refused");
  });

  it("refuses a path naming an object \".\" or \"..\" before sending it", async () => {
    const native = fakeNativeBridge(bytes(""));
    await expect(brokerApi("c1").del("queues/%2F/..")).rejects.toThrow('The name ".." can\'t be used in a management API path.');
    await expect(brokerApi("c1").get("exchanges/./x")).rejects.toThrow('The name "." can\'t be used');
    expect(native.invoke).not.toHaveBeenCalled();
  });
});
