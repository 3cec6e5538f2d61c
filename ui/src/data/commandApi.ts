// The interface's side of the native commands, written down once: each method names its command and
// packs its parameters under the keys the native argument reader looks up. Failures are not caught:
// a call rejects with the command's error value, for the program's own commands the error's display
// text. `remember_window_size` is sent by the frame itself and is not here.
import { invoke, listen, type ShellEvent, type UnlistenFn } from "../platform/bridge";
import type { ExportConnectionsResult, ImportConnectionsResult, ImportPreviewEntry } from "./connectionsExport";
import type { MessageRecord, StreamOffset } from "./messages";
import type { ConnectionProfile, ConnectionProfileInput, ConnectionSummary, SecretBackendInfo } from "./profiles";
import type { ConnectResult, ConnectionTestResult } from "./sessions";
import type { TransferInput, TransferProgressEvent, TransferResult } from "./transfers";

/** The one event the native side sends: a running transfer's progress, to every page. */
export const transferProgressEvent = "transfer-progress";

export type ManagementMethod = "GET" | "PUT" | "POST" | "DELETE";

const utf8 = new TextDecoder("utf-8");

// Told by its tag rather than `instanceof`: a buffer made in another realm (another frame, or Node's
// under the test DOM) is bytes all the same.
function isBytes(value: unknown): value is ArrayBuffer | ArrayBufferView {
  return ArrayBuffer.isView(value) || Object.prototype.toString.call(value) === "[object ArrayBuffer]";
}

/**
 * `mgmt` answers the raw bytes of the management API's body: none is null (most PUT, POST and DELETE
 * answers), anything else is JSON. Malformed UTF-8 becomes replacement characters rather than failing
 * the call; a body that is not JSON rejects with the parse error.
 */
function decodeManagementAnswer(answer: unknown): unknown {
  if (!isBytes(answer)) return answer;
  if (answer.byteLength === 0) return null;
  return JSON.parse(utf8.decode(answer));
}

export const commandApi = {
  // Profiles and secrets
  listConnectionProfiles: () => invoke<ConnectionSummary[]>("list_connection_profiles", {}),
  getConnectionProfile: (id: string) => invoke<ConnectionProfile>("get_connection_profile", { id }),
  /** Answers the saved profile's list entry. */
  saveConnectionProfile: (input: ConnectionProfileInput) =>
    invoke<ConnectionSummary>("save_connection_profile", { input }),
  deleteConnectionProfile: (id: string) => invoke<null>("delete_connection_profile", { id }),

  // Sessions
  testConnection: (input: ConnectionProfileInput) => invoke<ConnectionTestResult>("test_connection", { input }),
  /** Opens a session on the saved profile with this id. */
  connect: (id: string) => invoke<ConnectResult>("connect", { id }),
  disconnect: (sessionId: string) => invoke<null>("disconnect", { sessionId }),

  // Secret store and log folder
  secretBackendInfo: () => invoke<SecretBackendInfo>("secret_backend_info", {}),
  openLogDir: () => invoke<null>("open_log_dir", {}),

  // Connections files
  exportConnections: (destPath: string, includeSecrets: boolean) =>
    invoke<ExportConnectionsResult>("export_connections", { destPath, includeSecrets }),
  previewConnectionsImport: (srcPath: string) =>
    invoke<ImportPreviewEntry[]>("preview_connections_import", { srcPath }),
  /** `selected` holds the preview's `index` values; null imports every entry. */
  importConnections: (srcPath: string, selected: number[] | null) =>
    invoke<ImportConnectionsResult>("import_connections", { srcPath, selected }),

  // Sidebar layout: an opaque document, null until one is saved
  getSidebarLayout: () => invoke<unknown>("get_sidebar_layout", {}),
  saveSidebarLayout: (layout: unknown) => invoke<null>("save_sidebar_layout", { layout }),

  // The management API
  /**
   * One request to the session's management API; `path` is relative to the API root, query included.
   * Resolves with the decoded answer body, null when it is empty.
   */
  mgmt: async <T = unknown>(
    sessionId: string,
    methodName: ManagementMethod,
    path: string,
    body?: unknown,
  ): Promise<T> => {
    const answer = await invoke<unknown>("mgmt", { sessionId, methodName, path, body: body ?? null });
    return decodeManagementAnswer(answer) as T;
  },

  // Messages
  /** Leaves the messages in the queue when `requeue` is true; `truncate` (bytes) defaults natively. */
  getMessages: (
    sessionId: string,
    vhost: string,
    queue: string,
    count: number,
    requeue: boolean,
    truncate?: number | null,
  ) =>
    invoke<MessageRecord[]>("get_messages", {
      sessionId,
      vhost,
      queue,
      count,
      requeue,
      truncate: truncate ?? null,
    }),
  /** `cancelTask` with the same `executionId` stops it; progress comes as "transfer-progress" events. */
  transferMessages: (sessionId: string, executionId: string, input: TransferInput) =>
    invoke<TransferResult>("transfer_messages", { sessionId, executionId, input }),
  /** A cancelled read answers the records read so far. */
  readStream: (
    sessionId: string,
    executionId: string,
    vhost: string,
    queue: string,
    offset: StreamOffset,
    count: number,
    truncate?: number | null,
  ) =>
    invoke<MessageRecord[]>("read_stream", {
      sessionId,
      executionId,
      vhost,
      queue,
      offset,
      count,
      truncate: truncate ?? null,
    }),
  /** Never fails; an id that runs nothing is ignored. */
  cancelTask: (executionId: string) => invoke<null>("cancel_task", { executionId }),

  // Definitions and files
  /** A null `vhost` exports the whole cluster. */
  exportDefinitions: (sessionId: string, vhost: string | null, destPath: string) =>
    invoke<null>("export_definitions", { sessionId, vhost, destPath }),
  importDefinitions: (sessionId: string, vhost: string | null, srcPath: string) =>
    invoke<null>("import_definitions", { sessionId, vhost, srcPath }),
  readTextFile: (path: string) => invoke<string>("read_text_file", { path }),
  writeTextFile: (path: string, contents: string) => invoke<null>("write_text_file", { path, contents }),
};

/**
 * Subscribes to every transfer's progress; resolves once the subscription is in place, with the
 * function that ends it.
 */
export function listenTransferProgress(
  handler: (event: ShellEvent<TransferProgressEvent>) => void,
): Promise<UnlistenFn> {
  return listen<TransferProgressEvent>(transferProgressEvent, handler);
}
