// Sends what goes wrong in the page to the program's log, where the native side writes it under the
// target "webview". Best effort: nothing here throws or waits.
import { error as logError } from "../platform/log";

export const maxLogTextLength = 4000;

export const backendRejectionText =
  "a backend command failed and nothing handled it (its error is logged by the backend)";

/** The text of a thrown value: an error's stack headed by its name and message, a string itself, else JSON. */
export function errorDetail(value: unknown): string {
  if (value instanceof Error) {
    const stack = value.stack ?? "";
    const heading = `${value.name}: ${value.message}`;
    return stack.startsWith(heading) ? stack : `${heading}\n${stack}`;
  }
  if (typeof value === "string") return value;
  try {
    const json = JSON.stringify(value);
    if (json !== undefined) return json;
  } catch {
    /* falls through to the plain conversion */
  }
  return String(value);
}

/**
 * The first `max` UTF-16 code units of a text, one fewer when the cut would leave the first half of a
 * surrogate pair behind: the log line must stay valid text.
 */
export function cutText(text: string, max: number = maxLogTextLength): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  const splitsPair = last >= 0xd800 && last <= 0xdbff;
  return text.slice(0, splitsPair ? max - 1 : max);
}

/** The logged text of a report: kind, ": ", the detail and, when given, the component stack below it. */
export function reportText(kind: string, error: unknown, componentStack?: string): string {
  let text = `${kind}: ${errorDetail(error)}`;
  if (componentStack) text += `\n${componentStack}`;
  return cutText(text);
}

/** Writes one Error line to the program's log. */
export function reportError(kind: string, error: unknown, componentStack?: string): void {
  try {
    logError(reportText(kind, error, componentStack)).catch(() => {});
  } catch {
    /* the report is best effort */
  }
}

/** Forwards the window's uncaught errors and unhandled rejections; returns their removal. */
export function installErrorForwarding(target: Window = window): () => void {
  const onError = (event: ErrorEvent) => {
    reportError("Uncaught error", event.error ?? event.message);
  };
  const onRejection = (event: PromiseRejectionEvent) => {
    // A string is how a failed native command rejects; the native side logged it already.
    const reason = typeof event.reason === "string" ? backendRejectionText : event.reason;
    reportError("Unhandled promise rejection", reason);
  };
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  return () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
  };
}
