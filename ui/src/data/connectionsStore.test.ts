import { beforeEach, describe, expect, it, vi } from "vitest";
import { commandApi } from "./commandApi";
import {
  adminSections,
  classifyConnectError,
  sessionIdOf,
  setConnectionTabHooks,
  useConnectionsStore,
  type UiSession,
} from "./connectionsStore";
import { dropLive } from "./liveCache";
import type { ConnectionProfileInput, ConnectionSummary } from "./profiles";
import type { ConnectResult } from "./sessions";

vi.mock("./commandApi", () => ({
  commandApi: {
    listConnectionProfiles: vi.fn(),
    secretBackendInfo: vi.fn(),
    saveConnectionProfile: vi.fn(),
    deleteConnectionProfile: vi.fn(),
    testConnection: vi.fn(),
    connect: vi.fn(),
    disconnect: vi.fn(),
  },
}));
vi.mock("./liveCache", () => ({ dropLive: vi.fn() }));

const api = vi.mocked(commandApi);
const store = () => useConnectionsStore.getState();
const initial = useConnectionsStore.getState();

const profile = (id: string): ConnectionSummary => ({
  id,
  name: `${id} name`,
  color: null,
  environment: "development",
  summary: `http://${id}:15672`,
  readOnly: false,
  typedConfirmation: false,
});

const answer = (sessionId: string): ConnectResult => ({
  sessionId,
  serverVersion: "3.10.7",
  managementVersion: "3.10.7",
  clusterName: "rabbit@local",
  erlangVersion: "25.2",
  user: "guest",
  tags: ["administrator"],
  readOnly: false,
  amqp: true,
});

const session = (connectionId: string, sessionId = `s-${connectionId}`): UiSession => ({
  connectionId,
  ...answer(sessionId),
});

const input: ConnectionProfileInput = { id: null, name: "local", source: { kind: "manual", host: "localhost", port: 15672 } };

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const tabs = { renameConnection: vi.fn(), closeConnection: vi.fn() };

beforeEach(() => {
  vi.resetAllMocks();
  useConnectionsStore.setState(initial, true);
  setConnectionTabHooks(tabs);
  api.disconnect.mockResolvedValue(null);
});

describe("profile actions", () => {
  it("loads the profile list, and keeps the old one beside the error when the list fails", async () => {
    api.listConnectionProfiles.mockResolvedValueOnce([profile("p1"), profile("p2")]);
    const loading = store().refreshProfiles();
    expect(store()).toMatchObject({ loading: true, error: null });
    await loading;
    expect(store()).toMatchObject({ profiles: [profile("p1"), profile("p2")], profilesLoaded: true, loading: false });

    api.listConnectionProfiles.mockRejectedValueOnce("io error: connections.json is not readable");
    await store().refreshProfiles();
    expect(store()).toMatchObject({
      profiles: [profile("p1"), profile("p2")],
      loading: false,
      error: "io error: connections.json is not readable",
    });
  });

  it("stores the secret backend, or its failure in the one error field without touching loading", async () => {
    api.secretBackendInfo.mockResolvedValueOnce({ backend: "encrypted_file", warning: "No keyring" });
    await store().loadSecretBackendInfo();
    expect(store().secretBackend).toEqual({ backend: "encrypted_file", warning: "No keyring" });

    useConnectionsStore.setState({ loading: true });
    api.secretBackendInfo.mockRejectedValueOnce("secret store error: locked");
    await store().loadSecretBackendInfo();
    expect(store()).toMatchObject({ error: "secret store error: locked", loading: true });
  });

  it("saves, reloads the list and then renames the profile's open tabs", async () => {
    const saved = { ...profile("p1"), name: "renamed" };
    api.saveConnectionProfile.mockResolvedValueOnce(saved);
    api.listConnectionProfiles.mockResolvedValueOnce([saved]);
    tabs.renameConnection.mockImplementationOnce(() => expect(store().profiles).toEqual([saved]));
    await store().saveProfile(input);
    expect(api.saveConnectionProfile).toHaveBeenCalledWith(input);
    expect(tabs.renameConnection).toHaveBeenCalledWith({ id: "p1", name: "renamed", summary: "http://p1:15672" });
    expect(store()).toMatchObject({ loading: false, error: null });
  });

  it("rethrows a failed save with loading false and the error stored", async () => {
    api.saveConnectionProfile.mockRejectedValueOnce("invalid input: name must not be empty");
    await expect(store().saveProfile(input)).rejects.toBe("invalid input: name must not be empty");
    expect(store()).toMatchObject({ loading: false, error: "invalid input: name must not be empty" });
    expect(tabs.renameConnection).not.toHaveBeenCalled();
  });

  it("disconnects a connected profile before deleting it, then reloads the list", async () => {
    useConnectionsStore.setState({ profiles: [profile("p1")], sessions: { p1: session("p1") } });
    const order: string[] = [];
    api.disconnect.mockImplementationOnce(async () => (order.push("disconnect"), null));
    api.deleteConnectionProfile.mockImplementationOnce(async () => (order.push("delete"), null));
    api.listConnectionProfiles.mockResolvedValueOnce([]);
    await store().deleteProfile("p1");
    expect(order).toEqual(["disconnect", "delete"]);
    expect(store()).toMatchObject({ profiles: [], sessions: {}, loading: false });
  });

  it("does not rethrow a failed delete", async () => {
    api.deleteConnectionProfile.mockRejectedValueOnce("not found: profile p9");
    await expect(store().deleteProfile("p9")).resolves.toBeUndefined();
    expect(store()).toMatchObject({ loading: false, error: "not found: profile p9" });
    expect(api.listConnectionProfiles).not.toHaveBeenCalled();
  });

  it("keeps a test that ran and failed as its answer, and a command failure as the error", async () => {
    const failedTest = { success: false, message: "invalid credentials", serverVersion: null, clusterName: null, amqpReachable: null };
    useConnectionsStore.setState({ lastTestResult: { ...failedTest, success: true } });
    api.testConnection.mockResolvedValueOnce(failedTest);
    const testing = store().testConnection(input);
    expect(store()).toMatchObject({ loading: true, error: null, lastTestResult: null });
    await testing;
    expect(store()).toMatchObject({ loading: false, error: null, lastTestResult: failedTest });

    api.testConnection.mockRejectedValueOnce("invalid input: port out of range");
    await store().testConnection(input);
    expect(store()).toMatchObject({ loading: false, error: "invalid input: port out of range", lastTestResult: null });
  });
});

describe("connect", () => {
  it("stores the session with the answer's fields in order, marking the profile connecting meanwhile", async () => {
    const pending = deferred<ConnectResult>();
    api.connect.mockReturnValueOnce(pending.promise);
    const connecting = store().connect("p1");
    expect(store().connecting).toEqual({ p1: true });
    pending.resolve({ ...answer("s-1"), extra: "ignored" } as ConnectResult);
    await connecting;
    expect(store().connecting).toEqual({});
    expect(Object.keys(store().sessions.p1)).toEqual([
      "connectionId", "sessionId", "serverVersion", "managementVersion", "clusterName", "erlangVersion", "user", "tags", "readOnly", "amqp",
    ]);
    expect(store().sessions.p1).toEqual(session("p1", "s-1"));
    expect(sessionIdOf("p1")).toBe("s-1");
    expect(sessionIdOf("p2")).toBeNull();
  });

  it("sends one command for two quick connects, and none for a connected profile", async () => {
    const pending = deferred<ConnectResult>();
    api.connect.mockReturnValueOnce(pending.promise);
    const first = store().connect("p1");
    await store().connect("p1");
    pending.resolve(answer("s-1"));
    await first;
    await store().connect("p1");
    expect(api.connect).toHaveBeenCalledTimes(1);
  });

  it("keeps a failed connect's text until the next connect of the profile starts", async () => {
    api.connect.mockRejectedValueOnce("request error: connection refused");
    await store().connect("p1");
    expect(store()).toMatchObject({ connectErrors: { p1: "request error: connection refused" }, connecting: {}, sessions: {} });
    expect(store().error).toBeNull();

    const pending = deferred<ConnectResult>();
    api.connect.mockReturnValueOnce(pending.promise);
    const second = store().connect("p1");
    expect(store().connectErrors).toEqual({});
    pending.resolve(answer("s-2"));
    await second;
    expect(store().sessions.p1.sessionId).toBe("s-2");
  });

  it("runs connects of different profiles at once", async () => {
    const one = deferred<ConnectResult>();
    const two = deferred<ConnectResult>();
    api.connect.mockReturnValueOnce(one.promise).mockReturnValueOnce(two.promise);
    const connects = [store().connect("p1"), store().connect("p2")];
    expect(store().connecting).toEqual({ p1: true, p2: true });
    two.resolve(answer("s-2"));
    one.reject("api error: 401");
    await Promise.all(connects);
    expect(store()).toMatchObject({ sessions: { p2: session("p2", "s-2") }, connectErrors: { p1: "api error: 401" }, connecting: {} });
  });

  it.each([
    [
      "a delete of the profile started",
      (id: string) => {
        // Still deleting: the list has the profile yet.
        api.deleteConnectionProfile.mockReturnValueOnce(new Promise(() => {}));
        void store().deleteProfile(id);
      },
    ],
    ["the reloaded list no longer has the profile", () => useConnectionsStore.setState({ profiles: [] })],
  ])("closes the new session and keeps nothing when %s during the connect", async (_case, remove) => {
    useConnectionsStore.setState({ profiles: [profile("p1")], profilesLoaded: true });
    const pending = deferred<ConnectResult>();
    api.connect.mockReturnValueOnce(pending.promise);
    const connecting = store().connect("p1");
    remove("p1");
    pending.resolve(answer("s-late"));
    await connecting;
    expect(api.disconnect).toHaveBeenCalledWith("s-late");
    expect(store()).toMatchObject({ sessions: {}, connecting: {}, connectErrors: {} });
  });

  it("keeps the session of a profile whose failed delete ended before the connect began", async () => {
    api.deleteConnectionProfile.mockRejectedValueOnce("io error: disk full");
    await store().deleteProfile("p3");
    api.connect.mockResolvedValueOnce(answer("s-3"));
    await store().connect("p3");
    expect(sessionIdOf("p3")).toBe("s-3");
    expect(api.disconnect).not.toHaveBeenCalled();
  });
});

describe("disconnect", () => {
  it("closes tabs, live entries and the session before the native call, and survives its failure", async () => {
    useConnectionsStore.setState({ sessions: { p1: session("p1"), p2: session("p2") } });
    const pending = deferred<null>();
    api.disconnect.mockReturnValueOnce(pending.promise);
    const disconnecting = store().disconnect("p1");
    expect(tabs.closeConnection).toHaveBeenCalledWith("p1");
    expect(dropLive).toHaveBeenCalledWith("p1:");
    expect(Object.keys(store().sessions)).toEqual(["p2"]);

    await store().disconnect("p1");
    expect(api.disconnect).toHaveBeenCalledTimes(1);
    expect(api.disconnect).toHaveBeenCalledWith("s-p1");
    pending.reject("not connected: s-p1");
    await expect(disconnecting).resolves.toBeUndefined();
    expect(store().error).toBeNull();
  });

  it("does nothing for a profile without a session", async () => {
    await store().disconnect("p1");
    expect(tabs.closeConnection).not.toHaveBeenCalled();
    expect(dropLive).not.toHaveBeenCalled();
    expect(api.disconnect).not.toHaveBeenCalled();
  });

  it.each([
    ["every connected profile without a list", undefined, ["s-p1", "s-p2"]],
    ["only the listed profiles that have a session", ["p2", "p9"], ["s-p2"]],
  ])("disconnectAll closes %s at once", async (_case, ids, closed) => {
    useConnectionsStore.setState({ sessions: { p1: session("p1"), p2: session("p2") } });
    const pending = deferred<null>();
    api.disconnect.mockReturnValue(pending.promise);
    const all = store().disconnectAll(ids);
    expect(api.disconnect.mock.calls.map(([id]) => id)).toEqual(closed);
    pending.resolve(null);
    await all;
    expect(Object.keys(store().sessions)).toEqual(["p1", "p2"].filter((id) => !closed.includes(`s-${id}`)));
  });
});

describe("classifyConnectError", () => {
  it.each([
    ["The saved password for this connection is missing from the system keychain. Edit the connection and enter it again.", "Needs password"],
    ["No password is saved for this connection", "Needs password"],
    ["The profile asks for a password at connect time", "Needs password"],
    ["api error: 401 Unauthorized", "Auth failed"],
    ["Login refused: bad credentials", "Auth failed"],
    ["SCRAM exchange failed", "Auth failed"],
    ["request error: operation timed out", "Timed out"],
    ["Request TIMEOUT after 10 s", "Timed out"],
    ["time-out while connecting", "Timed out"],
    ["deadline exceeded", "Timed out"],
    ["request error: Could not connect to server: Connection refused", "Failed"],
    ["", "Failed"],
  ])("labels %j as %s", (text, label) => {
    expect(classifyConnectError(text)).toBe(label);
  });
});

it("lists the administration sections in their order", () => {
  expect(adminSections.map(({ id, label }) => `${id}:${label}`)).toEqual([
    "users:Users", "vhosts:Virtual hosts", "policies:Policies", "limits:Limits",
    "flags:Feature flags", "federation:Federation", "shovels:Shovels", "definitions:Definitions",
  ]);
});
