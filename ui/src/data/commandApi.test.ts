import { describe, expect, it, vi } from "vitest";
import { commandApi, listenTransferProgress, transferProgressEvent } from "./commandApi";
import type { ConnectionProfileInput } from "./profiles";
import type { TransferInput } from "./transfers";
import { fakeNativeBridge } from "../test/fakeNativeBridge";
import { answering, loadPageScript } from "../test/injectedBridge";
import type { ShellEvent } from "../platform/bridge";

const session = "5f0c1d9e-3b7a-4c2e-9d41-7a8b6c5d4e3f";
const execution = "0b6f2a51-9c3d-4e8f-a1b2-c3d4e5f60718";

const newProfile: ConnectionProfileInput = {
  id: null,
  name: "Production EU",
  color: "#1E9AA6",
  environment: "production",
  source: { kind: "uri", uri: "https://rabbit.internal:15671" },
  password: "s3cret",
  sshTunnel: null,
};

const replay: TransferInput = { vhost: "/", queue: "orders.dlq", select: ["2068e7f2e4c0ab435a26"], limit: null, target: { kind: "origin" } };
const move: TransferInput = { vhost: "prod", queue: "orders", target: { kind: "exchange", exchange: "", routingKey: "orders.retry" } };

const summary = { id: "p1", name: "local", color: null, environment: "development", summary: "http://localhost:15672", readOnly: false, typedConfirmation: false };
const records = [{ payload_bytes: 5, redelivered: false, exchange: "", routing_key: "orders", properties: {}, payload: "hello", payload_encoding: "string", fingerprint: "2068e7f2e4c0ab435a26" }];

type Method = keyof typeof commandApi;

// One row per call: the method and its arguments, the command and the argument object the native side
// reads, and an answer of the command's shape.
const calls: { method: Method; args: unknown[]; command: string; sent: Record<string, unknown>; answer: unknown }[] = [
  { method: "listConnectionProfiles", args: [], command: "list_connection_profiles", sent: {}, answer: [summary] },
  { method: "getConnectionProfile", args: ["p1"], command: "get_connection_profile", sent: { id: "p1" }, answer: { id: "p1" } },
  { method: "getConnectionProfile", args: [""], command: "get_connection_profile", sent: { id: "" }, answer: { id: "" } },
  { method: "saveConnectionProfile", args: [newProfile], command: "save_connection_profile", sent: { input: newProfile }, answer: summary },
  { method: "deleteConnectionProfile", args: ["p1"], command: "delete_connection_profile", sent: { id: "p1" }, answer: null },
  {
    method: "testConnection",
    args: [newProfile],
    command: "test_connection",
    sent: { input: newProfile },
    answer: { success: false, message: "invalid credentials", serverVersion: null, clusterName: null, amqpReachable: null },
  },
  { method: "connect", args: ["p1"], command: "connect", sent: { id: "p1" }, answer: { sessionId: session, user: "guest", tags: [] } },
  { method: "disconnect", args: [session], command: "disconnect", sent: { sessionId: session }, answer: null },
  { method: "secretBackendInfo", args: [], command: "secret_backend_info", sent: {}, answer: { backend: "keyring", warning: null } },
  { method: "openLogDir", args: [], command: "open_log_dir", sent: {}, answer: null },
  {
    method: "exportConnections",
    args: ["/home/ops/connections.json", true],
    command: "export_connections",
    sent: { destPath: "/home/ops/connections.json", includeSecrets: true },
    answer: { exported: 3 },
  },
  {
    method: "exportConnections",
    args: ["connections.json", false],
    command: "export_connections",
    sent: { destPath: "connections.json", includeSecrets: false },
    answer: { exported: 0 },
  },
  {
    method: "previewConnectionsImport",
    args: ["/tmp/in.json"],
    command: "preview_connections_import",
    sent: { srcPath: "/tmp/in.json" },
    answer: [{ index: 0, name: "a", address: "a:1", warning: null, error: null, exists: false }],
  },
  {
    method: "importConnections",
    args: ["/tmp/in.json", [2, 0]],
    command: "import_connections",
    sent: { srcPath: "/tmp/in.json", selected: [2, 0] },
    answer: { imported: 2, errors: [], warnings: [] },
  },
  {
    method: "importConnections",
    args: ["/tmp/in.json", []],
    command: "import_connections",
    sent: { srcPath: "/tmp/in.json", selected: [] },
    answer: { imported: 0, errors: [], warnings: [] },
  },
  {
    method: "importConnections",
    args: ["/tmp/in.json", null],
    command: "import_connections",
    sent: { srcPath: "/tmp/in.json", selected: null },
    answer: { imported: 4, errors: [], warnings: [] },
  },
  { method: "getSidebarLayout", args: [], command: "get_sidebar_layout", sent: {}, answer: { open: ["a"] } },
  { method: "saveSidebarLayout", args: [{ open: [1, 2] }], command: "save_sidebar_layout", sent: { layout: { open: [1, 2] } }, answer: null },
  { method: "saveSidebarLayout", args: [null], command: "save_sidebar_layout", sent: { layout: null }, answer: null },
  {
    method: "mgmt",
    args: [session, "GET", "queues/%2F?page=1&page_size=500", null],
    command: "mgmt",
    sent: { sessionId: session, methodName: "GET", path: "queues/%2F?page=1&page_size=500", body: null },
    answer: null,
  },
  {
    method: "mgmt",
    args: [session, "PUT", "queues/%2F/orders"],
    command: "mgmt",
    sent: { sessionId: session, methodName: "PUT", path: "queues/%2F/orders", body: null },
    answer: null,
  },
  {
    method: "mgmt",
    args: [session, "PUT", "queues/%2F/orders", undefined],
    command: "mgmt",
    sent: { sessionId: session, methodName: "PUT", path: "queues/%2F/orders", body: null },
    answer: null,
  },
  {
    method: "mgmt",
    args: [session, "PUT", "queues/%2F/orders", {}],
    command: "mgmt",
    sent: { sessionId: session, methodName: "PUT", path: "queues/%2F/orders", body: {} },
    answer: null,
  },
  {
    method: "mgmt",
    args: [session, "POST", "definitions", 0],
    command: "mgmt",
    sent: { sessionId: session, methodName: "POST", path: "definitions", body: 0 },
    answer: null,
  },
  {
    method: "mgmt",
    args: [session, "POST", "definitions", false],
    command: "mgmt",
    sent: { sessionId: session, methodName: "POST", path: "definitions", body: false },
    answer: null,
  },
  {
    method: "mgmt",
    args: [session, "DELETE", "", ""],
    command: "mgmt",
    sent: { sessionId: session, methodName: "DELETE", path: "", body: "" },
    answer: null,
  },
  {
    method: "getMessages",
    args: [session, "/", "orders", 10, true],
    command: "get_messages",
    sent: { sessionId: session, vhost: "/", queue: "orders", count: 10, requeue: true, truncate: null },
    answer: records,
  },
  {
    method: "getMessages",
    args: [session, "/", "orders", 10, false, null],
    command: "get_messages",
    sent: { sessionId: session, vhost: "/", queue: "orders", count: 10, requeue: false, truncate: null },
    answer: [],
  },
  {
    method: "getMessages",
    args: [session, "", "", 0, true, 0],
    command: "get_messages",
    sent: { sessionId: session, vhost: "", queue: "", count: 0, requeue: true, truncate: 0 },
    answer: [],
  },
  {
    method: "getMessages",
    args: [session, "prod", "orders", 50, true, 16],
    command: "get_messages",
    sent: { sessionId: session, vhost: "prod", queue: "orders", count: 50, requeue: true, truncate: 16 },
    answer: records,
  },
  {
    method: "transferMessages",
    args: [session, execution, replay],
    command: "transfer_messages",
    sent: { sessionId: session, executionId: execution, input: replay },
    answer: { done: 1, skipped: 0, failed: 0, missing: 0, cancelled: false },
  },
  {
    method: "transferMessages",
    args: [session, execution, move],
    command: "transfer_messages",
    sent: { sessionId: session, executionId: execution, input: move },
    answer: { done: 0, skipped: 0, failed: 0, missing: 0, cancelled: true },
  },
  {
    method: "readStream",
    args: [session, execution, "/", "events", { kind: "first" }, 1],
    command: "read_stream",
    sent: { sessionId: session, executionId: execution, vhost: "/", queue: "events", offset: { kind: "first" }, count: 1, truncate: null },
    answer: records,
  },
  {
    method: "readStream",
    args: [session, execution, "/", "events", { kind: "offset", value: -1 }, 50, null],
    command: "read_stream",
    sent: { sessionId: session, executionId: execution, vhost: "/", queue: "events", offset: { kind: "offset", value: -1 }, count: 50, truncate: null },
    answer: [],
  },
  {
    method: "readStream",
    args: [session, execution, "/", "events", { kind: "timestamp", value: 1700000000 }, 0, 0],
    command: "read_stream",
    sent: { sessionId: session, executionId: execution, vhost: "/", queue: "events", offset: { kind: "timestamp", value: 1700000000 }, count: 0, truncate: 0 },
    answer: [],
  },
  { method: "cancelTask", args: [execution], command: "cancel_task", sent: { executionId: execution }, answer: null },
  {
    method: "exportDefinitions",
    args: [session, null, "/home/ops/definitions.json"],
    command: "export_definitions",
    sent: { sessionId: session, vhost: null, destPath: "/home/ops/definitions.json" },
    answer: null,
  },
  {
    method: "exportDefinitions",
    args: [session, "/", "/home/ops/root.json"],
    command: "export_definitions",
    sent: { sessionId: session, vhost: "/", destPath: "/home/ops/root.json" },
    answer: null,
  },
  {
    method: "importDefinitions",
    args: [session, "", "/home/ops/definitions.json"],
    command: "import_definitions",
    sent: { sessionId: session, vhost: "", srcPath: "/home/ops/definitions.json" },
    answer: null,
  },
  {
    method: "importDefinitions",
    args: [session, null, "/home/ops/definitions.json"],
    command: "import_definitions",
    sent: { sessionId: session, vhost: null, srcPath: "/home/ops/definitions.json" },
    answer: null,
  },
  { method: "readTextFile", args: ["/home/ops/definitions.json"], command: "read_text_file", sent: { path: "/home/ops/definitions.json" }, answer: '{"users":[]}' },
  {
    method: "writeTextFile",
    args: ["/home/ops/orders-messages.json", "[]"],
    command: "write_text_file",
    sent: { path: "/home/ops/orders-messages.json", contents: "[]" },
    answer: null,
  },
  { method: "writeTextFile", args: ["", ""], command: "write_text_file", sent: { path: "", contents: "" }, answer: null },
];

function call(method: Method, args: unknown[]): Promise<unknown> {
  return (commandApi[method] as (...args: unknown[]) => Promise<unknown>)(...args);
}

describe("commandApi", () => {
  it("has one method for each command but remember_window_size, each with a row above", () => {
    expect(Object.keys(commandApi).sort()).toEqual([...new Set(calls.map((row) => row.method))].sort());
    const commands = new Set(calls.map((row) => row.command));
    expect(commands.size).toBe(23);
    expect(commands).not.toContain("remember_window_size");
  });

  it.each(calls)("$method($args) sends $command with $sent", async ({ method, args, command, sent, answer }) => {
    const native = fakeNativeBridge(answer);
    await expect(call(method, args)).resolves.toEqual(answer);
    expect(native.invoke).toHaveBeenCalledOnce();
    const [name, argumentObject] = native.invoke.mock.calls[0];
    expect(name).toBe(command);
    // Strict: a key sent as null must not arrive absent, nor an absent one as undefined.
    expect(argumentObject).toStrictEqual(sent);
  });

  it.each(calls)("$method($args) rejects with the native error value unchanged", async ({ method, args }) => {
    const native = fakeNativeBridge();
    const failure = `session ${session} is not connected`;
    native.invoke.mockRejectedValue(failure);
    await expect(call(method, args)).rejects.toBe(failure);
  });

  it("passes an error value that is not a text on unchanged", async () => {
    const native = fakeNativeBridge();
    const failure = { kind: "unexpected" };
    native.invoke.mockRejectedValue(failure);
    await expect(commandApi.connect("p1")).rejects.toBe(failure);
  });
});

function bytes(...values: number[]): ArrayBuffer {
  return new Uint8Array(values).buffer;
}

function text(value: string): ArrayBuffer {
  return new TextEncoder().encode(value).buffer as ArrayBuffer;
}

describe("commandApi.mgmt answers", () => {
  const overview = { cluster_name: "rabbit@eu-1", object_totals: { queues: 305 } };

  it.each([
    { name: "an empty body", answer: new ArrayBuffer(0), decoded: null },
    { name: "an empty byte array", answer: new Uint8Array(0), decoded: null },
    { name: "an empty array", answer: text("[]"), decoded: [] },
    { name: "an object", answer: text(JSON.stringify(overview)), decoded: overview },
    { name: "JSON null", answer: text("null"), decoded: null },
    { name: "JSON with white space around it", answer: text(' \n{"ok":true}\n'), decoded: { ok: true } },
    { name: "text beyond ASCII", answer: text('{"name":"café ✓ 🐇"}'), decoded: { name: "café ✓ 🐇" } },
    { name: "a byte array", answer: new Uint8Array(text("[1,2]")), decoded: [1, 2] },
    {
      name: "a view on part of a buffer",
      answer: new Uint8Array(text('xx{"a":1}yy')).subarray(2, 9),
      decoded: { a: 1 },
    },
    // A lone continuation byte and a cut-off two-byte sequence.
    { name: "malformed UTF-8", answer: bytes(0x22, 0x80, 0x61, 0xc3, 0x22), decoded: "\uFFFDa\uFFFD" },
  ])("decode $name", async ({ answer, decoded }) => {
    fakeNativeBridge(answer);
    await expect(commandApi.mgmt("s", "GET", "overview")).resolves.toEqual(decoded);
  });

  it.each([
    { name: "JSON null", answer: null },
    { name: "a JSON object", answer: { already: "decoded" } },
    { name: "a JSON text", answer: "plain" },
    { name: "a JSON array of numbers", answer: [123, 34] },
  ])("leave $name that is not bytes unchanged", async ({ answer }) => {
    fakeNativeBridge(answer);
    await expect(commandApi.mgmt("s", "GET", "overview")).resolves.toBe(answer);
  });

  it.each([
    { name: "text that is not JSON", answer: text("<html>Bad Gateway</html>") },
    { name: "white space only", answer: text("  ") },
    { name: "JSON cut short", answer: text('{"items":[') },
  ])("reject $name with the parse error", async ({ answer }) => {
    fakeNativeBridge(answer);
    const failure = await commandApi.mgmt("s", "GET", "overview").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(SyntaxError);
    expect((failure as SyntaxError).message).not.toBe("");
  });
});

describe("over the page script the shell injects", () => {
  const octets = { "Content-Type": "application/octet-stream" };

  it.each([
    { name: "a JSON body", body: '{"items":[{"name":"orders"}],"page":1}', decoded: { items: [{ name: "orders" }], page: 1 } },
    { name: "an empty body", body: "", decoded: null },
  ])("mgmt resolves with $name decoded from the raw bytes", async ({ body, decoded }) => {
    const fetch = answering(() => new Response(body, { headers: octets }));
    loadPageScript(fetch);
    await expect(commandApi.mgmt(session, "DELETE", "queues/%2F/orders")).resolves.toEqual(decoded);
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("app://localhost/__ipc/mgmt");
    expect(JSON.parse(String(init?.body))).toStrictEqual({ sessionId: session, methodName: "DELETE", path: "queues/%2F/orders", body: null });
  });

  it.each([
    { command: "mgmt", run: () => commandApi.mgmt(session, "PUT", "vhosts/prod", {}), failure: '"\\"ops\\" is read-only"' },
    { command: "connect", run: () => commandApi.connect("p1"), failure: '"not found: connection profile p1"' },
    { command: "get_messages", run: () => commandApi.getMessages(session, "/", "orders", 10, true), failure: '"command get_messages missing required key sessionId"' },
  ])("$command rejects with the display text the shell answers", async ({ run, failure }) => {
    loadPageScript(answering(() => new Response(failure, { status: 400, headers: { "Content-Type": "application/json" } })));
    await expect(run()).rejects.toBe(JSON.parse(failure));
  });

  it("a command without parameters posts an empty object and resolves with its JSON answer", async () => {
    const fetch = answering(() => Response.json([summary]));
    loadPageScript(fetch);
    await expect(commandApi.listConnectionProfiles()).resolves.toEqual([summary]);
    expect(fetch.mock.calls.map(([url, init]) => [url, init?.body])).toEqual([["app://localhost/__ipc/list_connection_profiles", "{}"]]);
  });
});

describe("transfer progress", () => {
  it("names the event as the native side sends it", () => {
    expect(transferProgressEvent).toBe("transfer-progress");
  });

  it("subscribes to that event, hands each event over whole, and resolves with the unsubscribe", async () => {
    const native = fakeNativeBridge();
    const unlisten = vi.fn();
    let deliver: ((event: ShellEvent<unknown>) => void) | undefined;
    native.listen.mockImplementation((_event, handler) => {
      deliver = handler;
      return unlisten;
    });
    const seen: ShellEvent<unknown>[] = [];

    const stop = await listenTransferProgress((event) => seen.push(event));
    const event = { event: "transfer-progress", id: 3, payload: { executionId: execution, done: 2, total: 10 } };
    deliver?.(event);
    stop();

    expect(native.listen).toHaveBeenCalledExactlyOnceWith("transfer-progress", expect.any(Function));
    expect(seen).toEqual([event]);
    expect(unlisten).toHaveBeenCalledOnce();
  });
});
